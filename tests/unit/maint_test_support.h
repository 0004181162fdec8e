// Test support for the area-file maintenance: a board directory per test,
// the toolkit on the in-memory console, and keys that photograph the screen
// each time the program waits for one.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board_directory.h"
#include "byte_files.h"
#include "faulty_file_system.h"
#include "files/file_conventions.h"
#include "forwarding_keys.h"
#include "platform/file_services.h"
#include "platform/memory_console.h"
#include "platform/posix_file_system.h"
#include "platform/record_files.h"
#include "screen/toolkit.h"
#include "screen_cells.h"
#include "tones.h"

namespace af::testing {

// The screen as it stood when the program asked for a key.
struct Shot : ScreenCells {
    Shot() = default;
    explicit Shot(const platform::MemoryConsole& console)
        : ScreenCells(console), cursorCol(console.CursorCol()), cursorRow(console.CursorRow()) {}
    int cursorCol = 0, cursorRow = 0;
};

// Scripted keys that take a Shot before each key is handed over.
class RecordingKeys final : public ForwardingKeys {
public:
    RecordingKeys(platform::ScriptedKeys& script, platform::MemoryConsole& console)
        : ForwardingKeys(script), console_(console) {}

    platform::BiosKey ReadKey() override {
        shots.emplace_back(console_);
        return NextScriptedKey();
    }

    std::vector<Shot> shots;

private:
    platform::MemoryConsole& console_;
};

// Each test on a board directory of its own.
class MaintTest : public ::testing::Test {
protected:
    MaintTest() { tk.ScreenInit(); }

    int Beeps() const { return testing::Beeps(console); }
    // Adds `count` plain keys, for boxes that wait.
    void Keys(int count) {
        for (int i = 0; i < count; ++i) script.Char(' ');
    }
    Shot Now() const { return Shot(console); }
    // The message box's line of text, as the last shot shows it.
    std::string BoxText(const Shot& shot) const { return shot.Row(11); }

    BoardDirectory board{"areaforge-maint"};
    platform::MemoryConsole console;
    platform::ScriptedKeys script;
    RecordingKeys keys{script, console};
    screen::Toolkit tk{console, keys};
    platform::PosixFileSystem disk;
    FaultyFileSystem faults{disk};
    platform::FileServices fs{faults};
    files::FileConventions files{tk, fs};
};

// A dialog test: both files present, a patterned screen under the dialog,
// and the key vocabulary of the dialogs.
class DialogTest : public MaintTest {
protected:
    void SetUp() override {
        MaintTest::SetUp();
        for (int row = 0; row < platform::kScreenRows; ++row)
            for (int col = 0; col < platform::kScreenCols; ++col)
                tk.PutCell(static_cast<std::uint8_t>(col), static_cast<std::uint8_t>(row),
                           static_cast<std::uint8_t>('a' + (col + row) % 26), 0x1F);
        before = Now();
        WriteBytes("AREAS.DAT", {});
    }

public:
    // The keys the dialog will read, in order (chainable).
    DialogTest& Type(std::string_view text) {
        script.Text(text);
        return *this;
    }
    DialogTest& Tab() { return Type("\t"); }
    DialogTest& Esc() { return Type("\x1B"); }
    DialogTest& AnyKey() { return Type(" "); }
    DialogTest& Scan(std::uint8_t code) {
        script.Extended(code);
        return *this;
    }
    DialogTest& F10() { return Scan(platform::scan::kF10); }
    DialogTest& EndRequest() {
        script.EndRequest();
        return *this;
    }

protected:
    // Rows 0 to 23 as they were before the dialog (row 24 keeps the last hint).
    bool ScreenRestored() const {
        const Shot now = Now();
        for (int row = 0; row < 24; ++row)
            for (int col = 0; col < platform::kScreenCols; ++col)
                if (now.Char(col, row) != before.Char(col, row) || now.Attr(col, row) != before.Attr(col, row))
                    return false;
        return true;
    }
    const Shot& ShotAt(std::size_t i) const { return keys.shots.at(i); }
    const Shot& LastShot() const { return keys.shots.back(); }
    std::string Prompt(const Shot& shot) const { return shot.Text(0, 24, 79); }
    static std::string Padded(std::string text, std::size_t width) {
        text.resize(width, ' ');
        return text;
    }

    Shot before;
    screen::ExitCode lastKey = screen::kExitEnter;
    static constexpr std::string_view kTitle = "Message areas and area numbers";
};

}  // namespace af::testing
