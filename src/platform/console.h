// The PC text screen and keyboard as the rest of the program sees them.
// The grid is laid out exactly like colour text video memory: 80 x 25 cells,
// two bytes each (character, attribute), row after row.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace af::platform {

inline constexpr int kScreenCols = 80;
inline constexpr int kScreenRows = 25;
inline constexpr std::size_t kGridBytes = kScreenCols * kScreenRows * 2;

using CellGrid = std::array<std::uint8_t, kGridBytes>;

// The user or the system asks the program to end where it stands: a
// termination signal, or the end key of the notice shown while the terminal
// is too small. Thrown from key reads and screen updates (the safe points);
// the frame ends the run through the closing screen. An operation that it
// stops may tell in `report` what it had done by then, for standard error
// once the screen is handed back.
struct EndRequested : std::runtime_error {
    EndRequested() : std::runtime_error("end requested") {}
    std::string report;
};

// What stands in for video memory, the hardware cursor and the speaker.
class Console {
public:
    virtual ~Console() = default;

    CellGrid& Cells() { return cells_; }
    const CellGrid& Cells() const { return cells_; }

    // The hardware cursor: shown when it lies on the screen, hidden otherwise
    // (the toolkit hides it by moving it below the last row).
    void PlaceCursor(int col, int row) { cursorCol_ = col; cursorRow_ = row; }
    int CursorCol() const { return cursorCol_; }
    int CursorRow() const { return cursorRow_; }
    bool CursorVisible() const {
        return cursorCol_ >= 0 && cursorCol_ < kScreenCols && cursorRow_ >= 0 && cursorRow_ < kScreenRows;
    }

    // True when the display shows colours; false selects the monochrome shadow style.
    virtual bool IsColour() const = 0;
    // A tone of the given frequency and duration.
    virtual void Tone(int hertz, int milliseconds) = 0;
    // Pushes the grid and cursor to the real display.
    virtual void Present() = 0;
    // Present() at a bounded rate, for long work between key waits.
    virtual void PresentThrottled() = 0;
    // From now on whatever the program writes to its standard output goes
    // to `toScreen` (the ScreenStream), at the next update of the display,
    // instead of to the display itself. Consoles that show nothing of their
    // own keep it as it is.
    virtual void RouteStandardOutput(std::function<void(std::string_view)> toScreen) { (void)toScreen; }

private:
    CellGrid cells_{};
    int cursorCol_ = 0;
    int cursorRow_ = 0;
};

// One keystroke as the BIOS keyboard service gives it.
struct BiosKey {
    std::uint8_t ch = 0;    // the character, or 0 for an extended key
    std::uint8_t scan = 0;  // the scan code
    bool pasted = false;    // typed by a paste: text for a field, and nothing else
};

// A key of the PC that the terminal lacks, and the key of its numeric keypad
// that stands in for it there (on a VT100, F10 is the keypad's 8).
struct KeypadStandIn {
    BiosKey key;
    char keypadKey = 0;  // what the keypad key is marked with: a digit, ',', '-' or '.'
};

// What stands in for the BIOS keyboard service, its buffer and its Insert toggle.
class KeyInput {
public:
    virtual ~KeyInput() = default;
    // Waits for a key. Every Ins seen flips the Insert toggle.
    virtual BiosKey ReadKey() = 0;
    // Discards every key typed ahead (Ins among them still flips the toggle).
    virtual void FlushKeys() = 0;
    // Discards the keys that came while the program waited but are not read
    // yet (the rest of a burst, a paste under way): a new box or screen
    // answers only keys typed once it is seen. Ins still flips the toggle.
    virtual void DiscardKeptKeys() = 0;
    // Discards what is left of a paste: the field it went to has ended.
    virtual void DiscardPaste() = 0;
    // The keypad keys that stand in for keys this keyboard lacks, in the
    // order of the PC keys' scan codes.
    virtual std::vector<KeypadStandIn> KeypadStandIns() const { return {}; }

    bool InsertToggle() const { return insert_; }
    void SetInsertToggle(bool on) { insert_ = on; }

protected:
    void FlipInsert() { insert_ = !insert_; }

private:
    bool insert_ = false;
};

// Scan codes of the keys the program knows.
namespace scan {
inline constexpr std::uint8_t kShiftTab = 15;
inline constexpr std::uint8_t kF1 = 59;
inline constexpr std::uint8_t kF10 = 68;
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPgUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPgDn = 81;
inline constexpr std::uint8_t kIns = 82;
inline constexpr std::uint8_t kDel = 83;
inline constexpr std::uint8_t kCtrlLeft = 115;
inline constexpr std::uint8_t kCtrlRight = 116;
inline constexpr std::uint8_t kCtrlPgUp = 132;
}  // namespace scan

}  // namespace af::platform
