// The screen tests' fixture: the board rig (tests/support/board_rig.h) with
// a keyboard that notes what the screen showed each time the program blocked
// for a key, and the keystrokes the scripts are written in.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "board_rig.h"
#include "forwarding_keys.h"
#include "memory_console.h"
#include "screen_cells.h"

namespace af::testing {

// One keystroke for the scripts: a character, or an extended key by scan code.
inline platform::BiosKey Ch(char c) { return {static_cast<std::uint8_t>(c), 0}; }
inline platform::BiosKey Ext(std::uint8_t scan) { return {0, scan}; }

inline constexpr std::uint8_t kScanF4 = 62, kScanF7 = 65, kScanF9 = 67;
inline constexpr std::uint8_t kScanF2 = 60, kScanF3 = 61, kScanF5 = 63, kScanF6 = 64, kScanF8 = 66;

// The scripted keyboard, seen through a probe: every blocking read records
// the cursor, the grid and how often it had been presented at that moment.
class ProbedKeys final : public ForwardingKeys {
public:
    ProbedKeys(testing::ScriptedKeys& script, testing::MemoryConsole& console)
        : ForwardingKeys(script), console_(console) {}

    platform::BiosKey ReadKey() override {
        cursors.push_back({console_.CursorCol(), console_.CursorRow()});
        grids.push_back(console_.Cells());
        presentsAtRead.push_back(console_.presents);
        return NextScriptedKey();
    }

    struct Cursor {
        int col, row;
    };
    std::vector<Cursor> cursors;
    std::vector<platform::CellGrid> grids;
    std::vector<int> presentsAtRead;

private:
    testing::MemoryConsole& console_;
};

// `script` holds the keys, `keys` is the probe the toolkit reads them through.
class ToolkitTest : public ::testing::Test, protected BoardRig<SimulatedFileSystem, ProbedKeys> {
protected:
    explicit ToolkitTest(bool colour = true) : BoardRig(colour) { tk.ScreenInit(); }

    // Every cell different: character by position, in white on blue.
    void PaintPattern(std::uint8_t attr = 0x1F) {
        for (int y = 0; y < platform::kScreenRows; ++y)
            for (int x = 0; x < platform::kScreenCols; ++x)
                tk.PutCell(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                           static_cast<std::uint8_t>('!' + (x * 7 + y * 3) % 90), attr);
    }
};

class MonochromeToolkitTest : public ToolkitTest {
protected:
    MonochromeToolkitTest() : ToolkitTest(false) {}
};

}  // namespace af::testing
