// Test support for the area-file maintenance: a fresh temporary directory
// as the current directory, the toolkit on the in-memory console, keys that
// photograph the screen each time the program waits for one, and small
// readers and writers of the files involved.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "faulty_file_system.h"
#include "files/file_conventions.h"
#include "forwarding_keys.h"
#include "platform/memory_console.h"
#include "platform/record_files.h"
#include "platform/posix_file_system.h"
#include "screen/toolkit.h"

namespace af::maint_test {

// The screen as it stood when the program asked for a key.
struct Shot {
    platform::CellGrid cells{};
    int cursorCol = 0, cursorRow = 0;

    std::uint8_t Char(int col, int row) const { return cells[(row * platform::kScreenCols + col) * 2]; }
    std::uint8_t Attr(int col, int row) const { return cells[(row * platform::kScreenCols + col) * 2 + 1]; }
    std::string Text(int col, int row, int count) const {
        std::string s;
        for (int i = 0; i < count; ++i) s += static_cast<char>(Char(col + i, row));
        return s;
    }
    std::string Row(int row) const { return Text(0, row, platform::kScreenCols); }
    // True when every cell of the run has the attribute.
    bool AttrRun(int col, int row, int count, std::uint8_t attr) const {
        for (int i = 0; i < count; ++i)
            if (Attr(col + i, row) != attr) return false;
        return true;
    }
};

// Scripted keys that take a Shot before each key is handed over.
class RecordingKeys final : public af::testing::ForwardingKeys {
public:
    RecordingKeys(platform::ScriptedKeys& script, platform::MemoryConsole& console)
        : ForwardingKeys(script), console_(console) {}

    platform::BiosKey ReadKey() override {
        shots.push_back({console_.Cells(), console_.CursorCol(), console_.CursorRow()});
        return NextScriptedKey();
    }

    std::vector<Shot> shots;

private:
    platform::MemoryConsole& console_;
};

inline std::vector<std::uint8_t> ReadBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Always a new file: an old one under the name may be linked to another name.
inline void WriteBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::remove(name);
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> IndexBytes(const std::vector<std::uint16_t>& entries) {
    std::vector<std::uint8_t> bytes;
    for (std::uint16_t v : entries) {
        bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    return bytes;
}

inline void WriteIndex(const std::string& name, const std::vector<std::uint16_t>& entries) {
    WriteBytes(name, IndexBytes(entries));
}

// The whole entries of an index file.
inline std::vector<std::uint16_t> ReadIndex(const std::string& name) {
    const auto bytes = ReadBytes(name);
    std::vector<std::uint16_t> entries;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        entries.push_back(static_cast<std::uint16_t>(bytes[i] | (bytes[i + 1] << 8)));
    return entries;
}

inline bool Exists(const std::string& name) { return std::filesystem::exists(std::filesystem::symlink_status(name)); }

// A file of `size` bytes that takes no room on disk.
inline void WriteSparse(const std::string& name, std::uintmax_t size) {
    WriteBytes(name, {});
    std::filesystem::resize_file(name, size);
}

// Each test in a fresh temporary directory, which is the current directory.
class MaintTest : public ::testing::Test {
protected:
    MaintTest() { tk.ScreenInit(); }

    void SetUp() override {
        oldDir_ = std::filesystem::current_path();
        char pattern[] = "/tmp/areaforge-maint-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        std::filesystem::current_path(oldDir_);
        std::filesystem::remove_all(dir_);
    }

    int Beeps() const {
        int n = 0;
        for (const auto& t : console.tones) n += t.hertz == 1500 && t.milliseconds == 30;
        return n;
    }
    // Adds `count` plain keys, for boxes that wait.
    void Keys(int count) {
        for (int i = 0; i < count; ++i) script.Char(' ');
    }
    Shot Now() const { return {console.Cells(), console.CursorCol(), console.CursorRow()}; }
    // The message box's line of text, as the last shot shows it.
    std::string BoxText(const Shot& shot) const { return shot.Row(11); }

    platform::MemoryConsole console;
    platform::ScriptedKeys script;
    RecordingKeys keys{script, console};
    screen::Toolkit tk{console, keys};
    platform::PosixFileSystem disk;
    af::testing::FaultyFileSystem faults{disk};
    platform::FileServices fs{faults};
    files::FileConventions files{tk, fs};

private:
    std::filesystem::path oldDir_, dir_;
};

}  // namespace af::maint_test

namespace af::maint_test {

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

}  // namespace af::maint_test
