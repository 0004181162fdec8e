// The text-mode toolkit: screen output on the cell grid, the keyboard, the
// line editor, message boxes and the prompt line, saved screens and shadows.
// One instance holds the toolkit's screen state for the whole run.
#pragma once

#include <algorithm>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "screen/char_set.h"
#include "screen/key_codes.h"
#include "screen/screen_layout.h"

namespace af::screen {

// Frame styles of DrawFrame.
inline constexpr std::uint8_t kSingleFrame = 1;
inline constexpr std::uint8_t kDoubleFrame = 2;
inline constexpr std::uint8_t kShadeFrame = 3;
inline constexpr std::uint8_t kBlockFrame = 4;

inline constexpr std::uint8_t kActivityAttr = 0x0E;

// The beep before most error boxes, and the bell that character 7 rings in
// the standard output.
inline constexpr int kBeepHertz = 1500;
inline constexpr int kBeepMilliseconds = 30;
inline constexpr int kBellHertz = 880;
inline constexpr int kBellMilliseconds = 750;

inline constexpr int kShadowWidth = 2;
inline constexpr int kShadowHeight = 1;
inline constexpr int kSaveHandles = 512;

// Where message boxes go when there is no screen to show them on (the
// commands for scripts): each box's text, and no key is waited for.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void Message(std::string_view text) = 0;
};

struct Window {
    std::uint8_t left = 0, top = 0, right = 0, bottom = 0;
};

// One node of the saved-screen stack.
struct SavedScreen {
    std::uint16_t handle = 0;
    std::uint8_t left = 0, top = 0, right = 0, bottom = 0;
    Window previousWindow;
    std::uint8_t previousCursorCol = 0, previousCursorRow = 0;
    std::vector<std::uint8_t> cells;  // row by row, character then attribute
};

class Toolkit {
public:
    Toolkit(platform::Console& console, platform::KeyInput& keys);
    // The ScreenStream ends with the toolkit: standard output goes back to the console.
    ~Toolkit();
    Toolkit(const Toolkit&) = delete;
    Toolkit& operator=(const Toolkit&) = delete;

    platform::Console& Console() { return console_; }
    platform::KeyInput& Keys() { return keys_; }

    // --- Screen output -------------------------------------------------
    void ScreenInit();
    std::uint8_t ScreenCols() const { return cols_; }
    std::uint8_t ScreenRows() const { return rows_; }
    // The right column and the bottom row of the screen.
    std::uint8_t LastCol() const { return static_cast<std::uint8_t>(cols_ - 1); }
    std::uint8_t LastRow() const { return static_cast<std::uint8_t>(rows_ - 1); }
    std::uint16_t RowBytes() const { return static_cast<std::uint16_t>(cols_ * 2); }
    bool ColourDisplay() const { return colourDisplay_; }
    std::uint8_t TextAttr() const { return textAttr_; }

    // Byte offset of the cell in the grid.
    std::size_t CellAddress(std::uint8_t x, std::uint8_t y) const {
        return (static_cast<std::size_t>(y) * cols_ + x) * 2;
    }
    void PutCell(std::uint8_t x, std::uint8_t y, std::uint8_t ch, std::uint8_t attr);
    std::uint8_t ReadAttr(std::uint8_t x, std::uint8_t y) const;
    void WriteAt(std::uint8_t x, std::uint8_t y, std::uint8_t attr, std::string_view text);
    static std::string RepeatChar(std::uint8_t ch, std::uint8_t n) { return std::string(n, static_cast<char>(ch)); }
    void FillRect(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t ch,
                  std::uint8_t attr);
    void DrawFrame(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t style,
                   std::uint8_t attr);
    void ClearScreen();
    void SetTextColor(std::uint8_t colour) { textAttr_ = static_cast<std::uint8_t>((textAttr_ & 0xF0) | colour); }
    void SetCursor(std::uint8_t x, std::uint8_t y);
    void HideCursor() { SetCursor(0, static_cast<std::uint8_t>(rows_ + 1)); }
    std::uint8_t CursorCol() const { return cursorCol_; }
    std::uint8_t CursorRow() const { return cursorRow_; }
    void SetWindow(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2) { window_ = {x1, y1, x2, y2}; }
    const Window& CurrentWindow() const { return window_; }
    std::uint8_t WinLeft(int n) const { return static_cast<std::uint8_t>(window_.left + n); }
    std::uint8_t WinRight(int n) const { return static_cast<std::uint8_t>(window_.right + n); }
    std::uint8_t WinTop(int n) const { return static_cast<std::uint8_t>(window_.top + n); }
    std::uint8_t WinBottom(int n) const { return static_cast<std::uint8_t>(window_.bottom + n); }
    void ScrollUp(std::uint8_t x1, std::uint8_t r1, std::uint8_t x2, std::uint8_t r2, std::uint8_t n,
                  std::uint8_t attr);
    // The program's standard text output (the ScreenStream).
    void StreamWrite(std::string_view text);

    // --- Keyboard ------------------------------------------------------
    // Keys typed ahead are discarded before every key wait; so, once a new
    // box or screen has come since the last key was read, are the keys that
    // came before it (the rest of a burst): it answers only keys typed once
    // it is seen. A paste is text for a field and no key anywhere else.
    void FlushKeys();
    KeyCode ReadKeyCode();
    void WaitAnyKey();
    // A box or a screen takes the keys from now on (SaveRect, CloseSaved
    // and ClearScreen say so themselves).
    void NewView() { ++views_; }
    void InsertModeOff() { keys_.SetInsertToggle(false); }
    bool OverwriteMode() const { return !keys_.InsertToggle(); }

    // --- Line editor ---------------------------------------------------
    void EditField(std::uint8_t x, std::uint8_t y, std::uint16_t width, const CharSet& allowed, std::string& text,
                   ExitCode& exitCode, std::uint8_t& fieldNo);

    // --- Message boxes, prompt line and beep ---------------------------
    void ShowPrompt(std::string_view text);
    void ShowStatus(std::string_view text);
    void CenterInWindow(std::uint8_t row, std::string_view text);
    void MessageBox(std::string_view text);
    void ErrorBox(std::string_view text);
    void Beep() { console_.Tone(kBeepHertz, kBeepMilliseconds); }
    // Boxes go to `sink` from now on (nullptr: on the screen again).
    void SendMessagesTo(MessageSink* sink) { messageSink_ = sink; }
    // The activity cell shows that long work is going on.
    void ShowActivity(std::uint8_t ch) { PutCell(kActivityCol, kActivityRow, ch, kActivityAttr); }
    void ClearActivityCell() { ShowActivity(' '); }

    // --- Saved screens and shadows -------------------------------------
    int SaveRect(std::uint8_t l, std::uint8_t t, std::uint8_t r, std::uint8_t b);
    int OpenShadowWindow(std::uint8_t l, std::uint8_t t, std::uint8_t r, std::uint8_t b);
    void CloseSaved(bool restore);
    void PaintShadow(std::uint8_t l, std::uint8_t t, std::uint8_t r, std::uint8_t b);
    std::size_t SavedDepth() const { return saved_.size(); }
    // Memory the saved screens may take (the heap's largest free block).
    void SetSaveMemoryLimit(std::size_t bytes) { saveMemoryLimit_ = bytes; }

private:
    std::uint8_t* Cell(std::uint8_t x, std::uint8_t y) { return console_.Cells().data() + CellAddress(x, y); }
    // How many of `bytes` from the cell at (x, y) on lie inside the grid. Row
    // copies stop there, as WriteAt does: rows below the last are not there.
    std::size_t BytesInGrid(std::uint8_t x, std::uint8_t y, std::size_t bytes) const {
        const std::size_t at = CellAddress(x, y);
        return at >= platform::kGridBytes ? 0 : std::min(bytes, platform::kGridBytes - at);
    }
    void StreamNewLine();
    void PrepareKeyWait();
    // ReadKeyCode, with pasted characters of `typeable` taken as typed.
    KeyCode ReadKey(const CharSet* typeable);

    platform::Console& console_;
    platform::KeyInput& keys_;
    std::uint8_t cols_ = platform::kScreenCols;
    std::uint8_t rows_ = platform::kScreenRows;
    bool colourDisplay_ = true;
    std::uint8_t textAttr_ = 0x07;
    std::uint8_t cursorCol_ = 0, cursorRow_ = 0;
    Window window_{0, 0, platform::kScreenCols - 1, platform::kScreenRows - 1};
    std::uint8_t streamCol_ = 0, streamRow_ = 0;

    MessageSink* messageSink_ = nullptr;
    // Boxes and screens shown so far, and how many of them when the last key was read.
    std::uint32_t views_ = 0;
    std::uint32_t viewsAtLastKey_ = 0;

    std::vector<SavedScreen> saved_;
    std::bitset<kSaveHandles> handlesInUse_;
    std::size_t saveMemoryLimit_ = std::numeric_limits<std::size_t>::max();
    std::size_t saveMemoryUsed_ = 0;
};

}  // namespace af::screen
