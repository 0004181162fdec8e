/*
 * Keeps a current line inside a window of shown lines, and builds a position number from typed
 * digits. Single steps, Home and End go through GoTo, which clamps first and scrolls after; page
 * moves shift line and window themselves. The typed number is held as text and worked out anew by
 * Number.
 */
#include "maint/area_list_cursor.h"

namespace af::maint {

ListCursor::ListCursor(std::uint32_t lines, std::uint32_t page)
    : lines_(lines), page_(std::max<std::uint32_t>(page, 1)), current_(lines == 0 ? 0 : 1), top_(current_) {}

void ListCursor::GoTo(std::uint32_t position) {
    if (lines_ == 0) return;
    current_ = std::clamp<std::uint32_t>(position, 1, lines_);
    if (current_ >= top_ && current_ < top_ + page_) return;
    // With 100 lines, a page of 20 and top 1, position 21 gives top 2, while 95 gives LastTop, 81.
    if (current_ + 1 == top_) top_ = current_;                     // one line back
    else if (current_ == top_ + page_) top_ = current_ - page_ + 1;  // one line on
    else top_ = std::min(current_, LastTop());
}

// Both stay within the list, and the current line on the screen.
void ListCursor::PageUp() {
    if (lines_ == 0) return;
    current_ = current_ > page_ ? current_ - page_ : 1;
    top_ = top_ > page_ ? top_ - page_ : 1;
}

void ListCursor::PageDown() {
    if (lines_ == 0) return;
    current_ = std::min(current_ + page_, lines_);
    top_ = std::min(top_ + page_, LastTop());
}

bool PositionEntry::Add(char digit, std::uint32_t last) {
    // At most five digits, so the number below can't overflow 32 bits.
    if (digit < '0' || digit > '9' || digits_.size() >= 5) return false;
    if (digits_.empty() && digit == '0') return false;
    const std::uint32_t number = Number() * 10 + static_cast<std::uint32_t>(digit - '0');
    if (number > last) return false;
    digits_ += digit;
    return true;
}

bool PositionEntry::Backspace() {
    if (digits_.empty()) return false;
    digits_.pop_back();
    return true;
}

std::uint32_t PositionEntry::Number() const {
    std::uint32_t n = 0;
    for (char c : digits_) n = n * 10 + static_cast<std::uint32_t>(c - '0');
    return n;
}

}  // namespace af::maint
