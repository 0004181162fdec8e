// The fixtures of the area and maintenance tests, thin layers over the board
// rig (tests/support/board_rig.h): a board per test, in memory or in a board
// directory of its own on the real disk; for the maintenance, keys that
// photograph the screen each time the program waits for one; for the
// dialogs, a patterned screen under them and their key vocabulary.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "area/notice_boxes.h"
#include "board/record_files.h"
#include "board_rig.h"
#include "byte_files.h"
#include "forwarding_keys.h"
#include "memory_console.h"
#include "platform/console.h"
#include "screen_cells.h"
#include "tones.h"

namespace af::testing {

// What the end request that stopped `run` carries for standard error; a
// failure, naming `what`, when `run` went on to its end.
template <class Run>
std::string EndReportOf(std::string_view what, Run run) {
    try {
        run();
        ADD_FAILURE() << what << " went on";
    } catch (const platform::EndRequested& end) {
        return end.report;
    }
    return {};
}

// The screen as it stood when the program asked for a key.
struct Shot : ScreenCells {
    Shot() = default;
    explicit Shot(const testing::MemoryConsole& console)
        : ScreenCells(console), cursorCol(console.CursorCol()), cursorRow(console.CursorRow()) {}
    int cursorCol = 0, cursorRow = 0;
};

// Scripted keys that take a Shot before each key is handed over.
class RecordingKeys final : public ForwardingKeys {
public:
    RecordingKeys(testing::ScriptedKeys& script, testing::MemoryConsole& console)
        : ForwardingKeys(script), console_(console) {}

    platform::BiosKey ReadKey() override {
        shots.emplace_back(console_);
        return NextScriptedKey();
    }

    std::vector<Shot> shots;

private:
    testing::MemoryConsole& console_;
};

// Each test on a board of its own: in memory unless the real disk is the
// point. The toolkit reads the keys of `script` through `keys`.
template <class Disk>
class BasicMaintTest : public ::testing::Test, protected BoardRig<Disk, RecordingKeys> {
protected:
    BasicMaintTest() { this->tk.ScreenInit(); }

    int Beeps() const { return testing::Beeps(this->console); }
    // Adds `count` plain keys, for boxes that wait.
    void Keys(int count) {
        for (int i = 0; i < count; ++i) this->script.Char(' ');
    }
    Shot Now() const { return Shot(this->console); }
    // The message box's line of text, as the last shot shows it.
    std::string BoxText(const Shot& shot) const { return shot.Row(11); }
    // An operation's outcome as the dialogs show it, each notice in a box
    // after its beep; true when it is done.
    bool Shown(const files::Outcome& outcome) {
        area::ShowNotices(this->tk, outcome);
        return outcome.Done();
    }
};

// On the real disk, where what the kernel does is the point.
using MaintTest = BasicMaintTest<OwnBoardDirectory>;
using SimulatedMaintTest = BasicMaintTest<SimulatedFileSystem>;

// The area tests: the board rig on a board of its own, its keys the script.
template <class Disk>
class BasicAreaTest : public ::testing::Test, protected BoardRig<Disk> {
protected:
    BasicAreaTest() { this->tk.ScreenInit(); }
};

using SimulatedAreaTest = BasicAreaTest<SimulatedFileSystem>;

// A dialog test: both files present, a patterned screen under the dialog,
// and the key vocabulary of the dialogs.
template <class Disk>
class BasicDialogTest : public BasicMaintTest<Disk> {
protected:
    void SetUp() override {
        BasicMaintTest<Disk>::SetUp();
        for (int row = 0; row < platform::kScreenRows; ++row)
            for (int col = 0; col < platform::kScreenCols; ++col)
                this->tk.PutCell(static_cast<std::uint8_t>(col), static_cast<std::uint8_t>(row),
                           static_cast<std::uint8_t>('a' + (col + row) % 26), 0x1F);
        before = this->Now();
        this->WriteBoardFile("AREAS.DAT", {});
    }

public:
    // The keys the dialog will read, in order (chainable).
    BasicDialogTest& Type(std::string_view text) {
        this->script.Text(text);
        return *this;
    }
    BasicDialogTest& Tab() { return Type("\t"); }
    BasicDialogTest& Esc() { return Type("\x1B"); }
    BasicDialogTest& AnyKey() { return Type(" "); }
    BasicDialogTest& Scan(std::uint8_t code) {
        this->script.Extended(code);
        return *this;
    }
    BasicDialogTest& F10() { return Scan(platform::scan::kF10); }
    BasicDialogTest& EndRequest() {
        this->script.EndRequest();
        return *this;
    }

protected:
    // Rows 0 to 23 as they were before the dialog (row 24 keeps the last hint).
    bool ScreenRestored() const {
        const Shot now = this->Now();
        for (int row = 0; row < 24; ++row)
            for (int col = 0; col < platform::kScreenCols; ++col)
                if (now.Char(col, row) != before.Char(col, row) || now.Attr(col, row) != before.Attr(col, row))
                    return false;
        return true;
    }
    // Another copy's change between the dialog's count and its F10: the
    // index becomes `changed` as the first change takes the board lock.
    // The locks taken so far are counted in `boardLocks`.
    void ChangeIndexAtFirstLock(Bytes changed) {
        this->faults.shouldFail = [this, changed = std::move(changed)](const FileOperation& o) {
            const bool boardLock = o.op == FileOp::kLock && o.offset == board::FileServices::kBoardLockByte;
            if (boardLock && ++boardLocks == 1) this->disk.WriteFile("AREAS.IDX", changed);
            return false;
        };
    }
    bool AnyBoxSays(std::string_view text) const {
        for (const auto& shot : this->keys.shots)
            if (this->BoxText(shot).find(text) != std::string::npos) return true;
        return false;
    }
    const Shot& ShotAt(std::size_t i) const { return this->keys.shots.at(i); }
    const Shot& LastShot() const { return this->keys.shots.back(); }
    std::string Prompt(const Shot& shot) const { return shot.Text(0, 24, 79); }
    static std::string Padded(std::string text, std::size_t width) {
        text.resize(width, ' ');
        return text;
    }

    Shot before;
    int boardLocks = 0;
    screen::ExitCode lastKey = screen::kExitEnter;
    static constexpr std::string_view kTitle = "Message areas and area numbers";
};

using SimulatedDialogTest = BasicDialogTest<SimulatedFileSystem>;

}  // namespace af::testing
