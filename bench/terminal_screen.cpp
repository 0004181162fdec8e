#include "terminal_screen.h"

#include <algorithm>
#include <string>

namespace af::bench {
namespace {

std::size_t Digits(long n) { return std::to_string(n).size(); }

// Bytes of "ESC [ n X" where n may be left out when it is 1.
std::size_t CountedSequence(long n) { return 3 + (n > 1 ? Digits(n) : 0); }

std::size_t Utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

bool Blank(char32_t c) { return c == U' ' || c == 0; }

std::string ColourParam(std::int32_t colour, bool foreground) {
    const char* base = foreground ? "3" : "4";
    if (colour < 0) return std::string(base) + "9";
    if (colour >= kRgb) {
        const int rgb = colour - kRgb;
        return std::string(base) + "8;2;" + std::to_string(rgb >> 16) + ";" + std::to_string((rgb >> 8) & 0xFF) +
               ";" + std::to_string(rgb & 0xFF);
    }
    if (colour < 8) return std::string(base) + std::to_string(colour);
    if (colour < 16) return std::string(foreground ? "9" : "10") + std::to_string(colour - 8);
    return std::string(base) + "8;5;" + std::to_string(colour);
}

// The shortest SGR sequence from one pen to another.
std::size_t SgrCost(const Look& from, const Look& to) {
    if (from == to) return 0;
    auto sequence = [](const std::vector<std::string>& params, bool reset) {
        if (params.empty()) return reset ? std::size_t{3} : std::size_t{0};
        std::size_t n = 3 + params.size() - 1 + (reset ? 1 : 0);
        for (const auto& p : params) n += p.size();
        return n;
    };
    std::vector<std::string> change, fresh;
    if (from.fg != to.fg) change.push_back(ColourParam(to.fg, true));
    if (from.bg != to.bg) change.push_back(ColourParam(to.bg, false));
    if (from.bold != to.bold) change.push_back(to.bold ? "1" : "22");
    if (from.underline != to.underline) change.push_back(to.underline ? "4" : "24");
    if (from.italic != to.italic) change.push_back(to.italic ? "3" : "23");
    if (from.blink != to.blink) change.push_back(to.blink ? "5" : "25");
    if (to.fg >= 0) fresh.push_back(ColourParam(to.fg, true));
    if (to.bg >= 0) fresh.push_back(ColourParam(to.bg, false));
    if (to.bold) fresh.push_back("1");
    if (to.underline) fresh.push_back("4");
    if (to.italic) fresh.push_back("3");
    if (to.blink) fresh.push_back("5");
    return std::min(sequence(change, false), sequence(fresh, true));
}

// A cell is its glyph and its whole look, also when it is blank: the grid
// keeps an attribute for every cell, and a cursor on a blank shows its colour.
Look PenForBlank(const Look&, const Look& cell) { return cell; }

bool SameBlank(const ScreenCell& a, const ScreenCell& b) { return Blank(a.ch) && Blank(b.ch) && a.look == b.look; }

bool Differs(const ScreenCell& a, const ScreenCell& b) {
    if (Blank(a.ch) && Blank(b.ch)) return !SameBlank(a, b);
    return a.ch != b.ch || !(a.look == b.look);
}

// Moves on one row from column `from` (a real column) to `to`.
std::size_t RowMove(int from, int to) {
    if (from == to) return 0;
    std::size_t best = 3 + (to > 0 ? Digits(to + 1) : 0);  // CHA
    if (to == 0) best = 1;                                  // CR
    if (to > from) best = std::min(best, CountedSequence(to - from));  // CUF
    if (to < from) best = std::min({best, static_cast<std::size_t>(from - to), CountedSequence(from - to)});  // BS, CUB
    return best;
}

// The cheapest cursor move; a column equal to `cols` is the pending wrap
// after the last column, from which the next glyph starts the next row.
std::size_t MoveCost(int fromRow, int fromCol, int toRow, int toCol, int cols) {
    if (fromRow == toRow && fromCol == toCol) return 0;
    std::size_t best = toRow == 0 && toCol == 0 ? 3 : 3 + Digits(toRow + 1) + (toCol > 0 ? 1 + Digits(toCol + 1) : 0);
    if (fromCol >= cols) {
        if (toRow == fromRow + 1 && toCol == 0) return 0;  // the wrap itself
        best = std::min(best, 1 + RowMove(0, toCol) + (toRow != fromRow ? CountedSequence(std::abs(toRow - fromRow)) : 0));
        return best;
    }
    if (fromRow == toRow) return std::min(best, RowMove(fromCol, toCol));
    const int dr = std::abs(toRow - fromRow);
    best = std::min(best, CountedSequence(dr) + RowMove(fromCol, toCol));
    if (toRow == fromRow + 1) best = std::min(best, 2 + RowMove(0, toCol));  // CR LF
    return best;
}

// Paints the changed cells greedily, row by row.
std::size_t Paint(const TerminalScreen& before, const TerminalScreen& after) {
    const int cols = after.cols;
    Look pen = before.pen;
    int row = before.cursorRow, col = before.cursorCol;
    std::size_t bytes = 0;
    for (int r = 0; r < after.rows; ++r) {
        int c = 0;
        while (c < cols) {
            if (!Differs(before.At(r, c), after.At(r, c))) {
                ++c;
                continue;
            }
            // Get there: a move, or rewriting the few unchanged cells between.
            std::size_t move = MoveCost(row, col, r, c, cols);
            if (row == r && col < c && c - col <= 8) {
                Look p = pen;
                std::size_t rewrite = 0;
                for (int k = col; k < c; ++k) {
                    const ScreenCell& cell = after.At(r, k);
                    const Look want = Blank(cell.ch) ? PenForBlank(p, cell.look) : cell.look;
                    rewrite += SgrCost(p, want) + Utf8Length(Blank(cell.ch) ? U' ' : cell.ch);
                    p = want;
                }
                if (rewrite < move) {
                    move = rewrite;
                    pen = p;
                }
            }
            bytes += move;
            row = r;
            col = c;

            const ScreenCell& cell = after.At(r, c);
            if (!Blank(cell.ch)) {
                bytes += SgrCost(pen, cell.look) + Utf8Length(cell.ch);
                pen = cell.look;
                col = ++c;
                continue;
            }
            // A run of blanks of one background: spaces, an erase of n
            // cells, or an erase to the end of the row.
            int end = c;
            while (end < cols && Differs(before.At(r, end), after.At(r, end)) && SameBlank(after.At(r, end), cell)) ++end;
            const int n = end - c;
            int tail = end;
            while (tail < cols && SameBlank(after.At(r, tail), cell)) ++tail;
            const Look want = PenForBlank(pen, cell.look);
            bytes += SgrCost(pen, want);
            pen = want;
            const std::size_t spaces = static_cast<std::size_t>(n), erase = CountedSequence(n);
            if (tail == cols && 3 <= std::min(spaces, erase)) {
                bytes += 3;  // ESC [ K: the rest of the row, the cursor stays
                c = cols;
            } else if (spaces <= erase) {
                bytes += spaces;
                col = c = end;
            } else {
                bytes += erase;  // ESC [ n X: the cursor stays
                c = end;
            }
        }
    }
    if (after.cursorVisible) bytes += MoveCost(row, col, after.cursorRow, after.cursorCol, cols);
    if (before.cursorVisible != after.cursorVisible) bytes += 6;  // ESC [ ? 2 5 h / l
    return bytes;
}

}  // namespace

int ChangedCells(const TerminalScreen& before, const TerminalScreen& after) {
    int n = 0;
    for (std::size_t i = 0; i < after.cells.size(); ++i) n += Differs(before.cells[i], after.cells[i]);
    return n;
}

std::size_t PaintLowerBound(const TerminalScreen& before, const TerminalScreen& after, int bells) {
    std::size_t best = Paint(before, after);
    // Or clear the screen in the look of one of its blanks first.
    std::vector<Look> blanks;
    for (const ScreenCell& cell : after.cells)
        if (Blank(cell.ch) && std::find(blanks.begin(), blanks.end(), cell.look) == blanks.end())
            blanks.push_back(cell.look);
    for (const Look& look : blanks) {
        TerminalScreen cleared = before;
        cleared.pen = look;
        for (ScreenCell& cell : cleared.cells) cell = ScreenCell{U' ', cleared.pen};
        best = std::min(best, SgrCost(before.pen, cleared.pen) + 4 + Paint(cleared, after));
    }
    return best + static_cast<std::size_t>(bells);
}

}  // namespace af::bench
