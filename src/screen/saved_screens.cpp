// The saved-screen stack and shadowed windows.
#include <cstring>

#include "screen/toolkit.h"

namespace af::screen {
namespace {
// Charged for each saved screen on top of its cells; SaveRect and CloseSaved must count it alike
// or saveMemoryUsed_ drifts.
constexpr std::size_t kNodeHeaderBytes = 16;
}

// Pushes the rectangle's cells, the current window and the cursor on the stack, and makes the
// rectangle the window. Returns the handle, or -1 with nothing changed when memory or handles run
// out.
int Toolkit::SaveRect(std::uint8_t l, std::uint8_t t, std::uint8_t r, std::uint8_t b) {
    // Two bytes a cell, character and attribute: columns 10 to 19 on rows 5 to 7 give 20 bytes a
    // row, 60 in all, charged as 76.
    const std::size_t rowBytes = static_cast<std::size_t>(r - l + 1) * 2;
    const std::size_t n = rowBytes * static_cast<std::size_t>(b - t + 1);
    if (saveMemoryUsed_ + kNodeHeaderBytes + n > saveMemoryLimit_) return -1;
    std::size_t handle = 0;
    while (handle < kSaveHandles && handlesInUse_.test(handle)) ++handle;
    if (handle == kSaveHandles) return -1;  // every handle number in use

    SavedScreen node;
    node.left = l;
    node.top = t;
    node.right = r;
    node.bottom = b;
    // Must be noted before SetWindow below replaces the window.
    node.previousWindow = window_;
    node.previousCursorCol = cursorCol_;
    node.previousCursorRow = cursorRow_;
    node.cells.resize(n);
    for (int y = t; y <= b; ++y) {
        const auto row = static_cast<std::uint8_t>(y);
        if (const std::size_t k = BytesInGrid(l, row, rowBytes))
            std::memcpy(node.cells.data() + (y - t) * rowBytes, Cell(l, row), k);
    }
    SetWindow(l, t, r, b);
    handlesInUse_.set(handle);
    node.handle = static_cast<std::uint16_t>(handle);
    saved_.push_back(std::move(node));
    saveMemoryUsed_ += kNodeHeaderBytes + n;
    NewView();
    return static_cast<int>(handle);
}

// Undoes the latest SaveRect; an empty stack is left alone. Without restore the cells stay as they
// are, but the window and cursor still go back.
void Toolkit::CloseSaved(bool restore) {
    if (saved_.empty()) return;
    SavedScreen& node = saved_.back();
    handlesInUse_.reset(node.handle);
    if (restore) {
        const std::size_t rowBytes = static_cast<std::size_t>(node.right - node.left + 1) * 2;
        for (int y = node.top; y <= node.bottom; ++y) {
            const auto row = static_cast<std::uint8_t>(y);
            if (const std::size_t k = BytesInGrid(node.left, row, rowBytes))
                std::memcpy(Cell(node.left, row), node.cells.data() + (y - node.top) * rowBytes, k);
        }
    }
    window_ = node.previousWindow;
    SetCursor(node.previousCursorCol, node.previousCursorRow);
    // The node is a reference into the stack, so its size must be read before pop_back destroys
    // it.
    saveMemoryUsed_ -= kNodeHeaderBytes + node.cells.size();
    saved_.pop_back();
    NewView();
}

// Saves the box together with its shadow, so that one CloseSaved removes both, then narrows the
// window to the box alone.
int Toolkit::OpenShadowWindow(std::uint8_t l, std::uint8_t t, std::uint8_t r, std::uint8_t b) {
    const int h = SaveRect(l, t, static_cast<std::uint8_t>(r + kShadowWidth), static_cast<std::uint8_t>(b + kShadowHeight));
    if (h == -1) return -1;
    SetWindow(l, t, r, b);
    PaintShadow(static_cast<std::uint8_t>(r + 1), static_cast<std::uint8_t>(t + 1),
                static_cast<std::uint8_t>(r + kShadowWidth), static_cast<std::uint8_t>(b + kShadowHeight));
    // The strip below ends at r, since the corner belongs to the strip on the right.
    PaintShadow(static_cast<std::uint8_t>(l + kShadowWidth), static_cast<std::uint8_t>(b + 1), r,
                static_cast<std::uint8_t>(b + kShadowHeight));
    return h;
}

void Toolkit::PaintShadow(std::uint8_t l, std::uint8_t t, std::uint8_t r, std::uint8_t b) {
    for (int y = t; y <= b; ++y) {
        for (int x = l; x <= r; ++x) {
            const auto cx = static_cast<std::uint8_t>(x);
            const auto cy = static_cast<std::uint8_t>(y);
            if (CellAddress(cx, cy) + 1 >= platform::kGridBytes) continue;
            std::uint8_t* cell = Cell(cx, cy);
            if (colourDisplay_) {
                // The text stays readable on a black background without its bright bit: 0x1F
                // becomes 0x07. An attribute with the top bit set becomes plain 0x80.
                std::uint8_t a = (cell[1] & 0x80) ? 0x80 : (cell[1] & 0x0F);
                cell[1] = static_cast<std::uint8_t>(a & ~0x08);
            } else {
                cell[0] = 0xB1;
                cell[1] = 0x07;
            }
        }
    }
}

}  // namespace af::screen
