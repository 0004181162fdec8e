// Moving through the area list: which position is current and which one
// stands on the first line, and the position number typed to jump to it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

namespace af::maint {

// Positions 1 .. `lines`, `page` of them shown at a time. With no lines at
// all, Current() and Top() are 0 and every move does nothing.
class ListCursor {
public:
    ListCursor(std::uint32_t lines, std::uint32_t page);

    std::uint32_t Current() const { return current_; }
    std::uint32_t Top() const { return top_; }
    std::uint32_t Bottom() const { return lines_ == 0 ? 0 : std::min(top_ + page_ - 1, lines_); }

    void Up() { GoTo(current_ - 1); }
    void Down() { GoTo(current_ + 1); }
    // A page on or back moves the current line and the shown lines by a
    // page each, as far as the list reaches.
    void PageUp();
    void PageDown();
    void Home() { GoTo(1); }
    void End() { GoTo(lines_); }
    // To the position (kept within 1 .. lines). The list scrolls only as far
    // as needed; a position far off comes to the first line, or as near to it
    // as the end of the list allows.
    void GoTo(std::uint32_t position);

private:
    std::uint32_t LastTop() const { return lines_ > page_ ? lines_ - page_ + 1 : 1; }

    std::uint32_t lines_;
    std::uint32_t page_;
    std::uint32_t current_;
    std::uint32_t top_;
};

// The digits typed so far. Each digit makes a new number to jump to at once;
// a digit that would make it 0 or more than the last position is refused.
class PositionEntry {
public:
    // False when the digit is refused (the number stays as it was).
    bool Add(char digit, std::uint32_t last);
    // Takes the last digit back; false when there was none.
    bool Backspace();
    void Clear() { digits_.clear(); }

    bool Active() const { return !digits_.empty(); }
    const std::string& Digits() const { return digits_; }
    std::uint32_t Number() const;

private:
    std::string digits_;
};

}  // namespace af::maint
