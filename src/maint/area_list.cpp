#include "maint/area_list.h"

#include <initializer_list>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "area/field_editors.h"
#include "area/notice_boxes.h"
#include "files/record_journal.h"
#include "maint/area_editor.h"
#include "maint/area_list_cursor.h"
#include "maint/area_list_search.h"
#include "maint/filled_text.h"
#include "maint/load_area_board.h"
#include "maint/maint_texts.h"
#include "screen/text_helpers.h"

namespace af::maint {
namespace {

constexpr std::uint8_t kFrameAttr = 0x0B;
constexpr std::uint8_t kTitleLeadAttr = 0x1B;
constexpr std::uint8_t kTitleAttr = 0x1E;
constexpr std::uint8_t kInsideAttr = 0x0F;
constexpr std::uint8_t kHeadAttr = 0x0E;
constexpr std::uint8_t kLineAttr = 0x03;
constexpr std::uint8_t kCurrentAttr = 0x21;
constexpr std::uint8_t kDroppedAttr = 0x0C;
constexpr std::uint8_t kFlagAttr = 0x0C;
constexpr std::uint8_t kMoveAttr = 0x0E;
constexpr std::uint8_t kLabelAttr = 0x07;
constexpr std::uint8_t kValueAttr = 0x03;
constexpr std::uint8_t kNoteAttr = 0x0E;
constexpr std::uint8_t kTotalsAttr = 0x03;

// Rows: the frame's top line, the column heads, the lines, a rule, the
// two detail lines of the current area, the frame's bottom line.
constexpr std::uint8_t kTopRow = 0;
constexpr std::uint8_t kHeadRow = 1;
constexpr std::uint8_t kFirstLineRow = 2;
constexpr std::uint8_t kPageLines = 18;
constexpr std::uint8_t kRuleRow = 20;
constexpr std::uint8_t kNameRow = 21;
constexpr std::uint8_t kJamBaseRow = 22;
constexpr std::uint8_t kBottomRow = 23;
constexpr std::uint8_t kLeftCol = 0;
constexpr std::uint8_t kRightCol = 79;

// A line fills columns 1 to 78: the mark, the position and the record
// number (or "empty") right-aligned in 5 each, the flag, then the name,
// JAMbase, type and group, a blank between each two, under the column heads.
// Opened from a dialog, the position each line will have after F10 stands
// right of its position, and the name's column is narrower by as much.
constexpr std::uint8_t kMarkCol = 1;
constexpr std::uint8_t kFlagCol = 13;
constexpr std::size_t kNumberWidth = 5;
constexpr std::size_t kNameWidth = 22;
constexpr std::size_t kJamBaseWidth = 24;
constexpr std::size_t kTypeWidth = 9;
constexpr std::size_t kLineWidth = 78;
constexpr std::size_t kNewColumnWidth = kNumberWidth + 1;
static_assert(kMarkCol + 1 + kNumberWidth + 1 + kNumberWidth == kFlagCol);
static_assert(kFlagCol + 2 + kNameWidth + 1 + kJamBaseWidth + 1 + kTypeWidth + 1 + kNumberWidth <=
              kMarkCol + kLineWidth);
static_assert(texts::ListHeads.Length() == texts::ListHeadsWithNew.Length());
static_assert(texts::ListGone.Length() <= kNumberWidth);
// The details and the notes set into the frame lines.
constexpr std::uint8_t kDetailCol = 11;
constexpr std::uint8_t kNoteCol = 2;

// Code page 437: arrows for the areas that move, a small square for a
// position that goes.
constexpr char kMovesDownMark = '\x19';
constexpr char kMovesUpMark = '\x18';
constexpr char kDroppedMark = '\xFE';
constexpr char kPastEndFlag = '!';
constexpr char kNamedTwiceFlag = '*';
constexpr char kSharedFlag = '=';
static_assert(texts::ListEmptyRecord.Length() == kNumberWidth);

std::string Number(std::uint32_t n) { return std::to_string(n); }

std::string RightAligned(std::string text, std::size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

// The text cut to the width and padded to it.
std::string Fitted(std::string_view text, std::size_t width) {
    return screen::PadRight(std::string(text.substr(0, width)), width);
}

// A text set into a frame line from column 2, a blank on either side,
// clear of the line's right end.
std::string SetIntoLine(std::string_view text) { return ' ' + std::string(text.substr(0, 75)) + ' '; }

// The parts with one blank between each two.
std::string Joined(std::initializer_list<std::string> parts) {
    std::string text;
    for (const std::string& part : parts) {
        if (!text.empty()) text += ' ';
        text += part;
    }
    return text;
}

char MarkChar(LineMark mark) {
    switch (mark) {
    case LineMark::kMovesDown: return kMovesDownMark;
    case LineMark::kMovesUp: return kMovesUpMark;
    case LineMark::kDropped: return kDroppedMark;
    case LineMark::kNone: break;
    }
    return ' ';
}

// What the line says in its flag column, and in words below the list.
char FlagChar(const AreaLine& line) {
    if (line.pastEnd) return kPastEndFlag;
    if (line.alsoNamedAt != 0) return kNamedTwiceFlag;
    return line.sharedWith != 0 ? kSharedFlag : ' ';
}

// "and M more" after a position, where there are more.
std::string AndMore(std::string note, std::uint32_t more) {
    if (more == 0) return note;
    return Joined({note, texts::ListShared2(), Number(more), texts::ListShared3()});
}

std::string FlagNote(const AreaLine& line, std::uint32_t records) {
    if (line.pastEnd) {
        const std::string named = Joined({texts::ListPastEnd1(), Number(line.record) + ','});
        if (records == 0) return Joined({named, texts::ListPastEndNone()});
        return Joined({named, texts::ListPastEnd2(), Number(records)});
    }
    std::string note;
    if (line.alsoNamedAt != 0)
        note = AndMore(Fill(texts::ListNamedTwice(), {Number(line.record), Number(line.alsoNamedAt)}),
                       line.otherNamings - 1);
    if (line.sharedWith == 0) return note;
    const std::string shared = AndMore(Joined({texts::ListShared1(), Number(line.sharedWith)}), line.sharers - 1);
    return note.empty() ? shared : note + "; " + shared;
}

// How many of the positions a removal takes hold areas, in words.
std::string RemovedAreasNote(std::uint32_t areas) {
    if (areas == 0) return texts::ListRemovesNoArea();
    if (areas == 1) return texts::ListRemovesOneArea();
    return Fill(texts::ListRemovesAreas(), {Number(areas)});
}

std::string ChangeNote(const PendingChange& change, std::uint32_t positions) {
    const std::uint32_t p = change.position, n = change.count;
    switch (change.kind) {
    case PendingChange::Kind::kInsert:
        if (p > positions)
            return Joined({texts::ListInsert1(), Number(n), texts::ListAppend(), texts::ListNothingMoves()});
        return Joined({texts::ListInsert1(), Number(n), texts::ListInsert2(), Number(p) + ':', Number(p),
                       texts::ListTo(), Number(positions), texts::ListMoveDown(), Number(n)});
    case PendingChange::Kind::kRemove: {
        const std::uint32_t last = p + n - 1;
        const std::string dropped = Joined({texts::ListRemove(), Number(p), texts::ListTo(), Number(last) + ':'});
        if (last >= positions) return Joined({dropped, texts::ListNothingMoves()});
        return Joined({dropped, Number(last + 1), texts::ListTo(), Number(positions), texts::ListMoveUp(),
                       Number(n)});
    }
    case PendingChange::Kind::kNone: break;
    }
    return {};
}

class AreaListView {
public:
    AreaListView(screen::Toolkit& tk, files::FileConventions& files, AreaBoard& board, bool indexMissing,
                 const PendingChange& change)
        : tk_(tk),
          files_(files),
          board_(board),
          indexMissing_(indexMissing),
          change_(change),
          fromDialog_(change.kind != PendingChange::Kind::kNone),
          cursor_(board.Positions(), kPageLines) {
        if (fromDialog_) cursor_.GoTo(change.position);
    }

    ListChoice Run() {
        tk_.HideCursor();
        PaintFixed();
        for (;;) {
            PaintMoving();
            const screen::KeyCode key = tk_.ReadKeyCode();
            said_.clear();
            if (key == screen::key::kEsc) return {};
            if (const std::optional<ListChoice> choice = Act(key)) return *choice;
        }
    }

private:
    std::optional<ListChoice> Act(screen::KeyCode key) {
        if (key >= '0' && key <= '9') {
            Digit(static_cast<char>(key));
            return std::nullopt;
        }
        if (key == screen::key::kBackspace) {
            if (!typed_.Backspace()) tk_.Beep();
            else if (typed_.Active()) cursor_.GoTo(typed_.Number());
            return std::nullopt;
        }
        const bool typing = typed_.Active();
        typed_.Clear();
        switch (key) {
        case screen::key::kUp: cursor_.Up(); break;
        case screen::key::kDown: cursor_.Down(); break;
        case screen::key::kPgUp: cursor_.PageUp(); break;
        case screen::key::kPgDn: cursor_.PageDown(); break;
        case screen::key::kHome: cursor_.Home(); break;
        case screen::key::kEnd: cursor_.End(); break;
        case '/': Search(); break;
        case 'n':
        case 'N': FindAgain(); break;
        case 'f':
        case 'F': GoToFound(NextFlagged(board_, cursor_.Current()), texts::ListNoFlagged()); break;
        case 'e':
        case 'E': GoToFound(NextEmpty(board_, cursor_.Current()), texts::ListNoEmpty()); break;
        case screen::key::kEnter:
            // Enter first ends a typed position.
            if (typing || board_.Positions() == 0) break;
            if (fromDialog_) return ListChoice{ListChoice::Kind::kPosition, cursor_.Current()};
            OpenArea();
            break;
        case screen::key::kF10:
            if (fromDialog_) return ListChoice{ListChoice::Kind::kChange, cursor_.Current()};
            break;
        default: break;
        }
        return std::nullopt;
    }

    void Digit(char digit) {
        if (!typed_.Add(digit, board_.Positions())) return tk_.Beep();
        cursor_.GoTo(typed_.Number());
    }

    // The search text on the prompt line; Enter with none searches for the
    // last one again.
    void Search() {
        const std::string label = texts::ListFindLabel() + ' ';
        tk_.ShowPrompt(label);
        const auto col = static_cast<std::uint8_t>(label.size());
        tk_.WriteAt(col, screen::kPromptRow, kCurrentAttr, std::string(kFindWidth, ' '));
        std::string text;
        screen::ExitCode exitCode = screen::kExitNone;
        std::uint8_t fieldNo = 1;
        tk_.EditField(col, screen::kPromptRow, kFindWidth, screen::CharSet::Range(' ', '~'), text, exitCode, fieldNo);
        tk_.HideCursor();
        if (exitCode != screen::kExitEnter) return;
        screen::TrimSpaces(text);
        if (!text.empty()) searched_ = text;
        FindAgain();
    }

    void FindAgain() {
        if (searched_.empty()) {
            tk_.Beep();
            said_ = texts::ListNoSearchYet();
            return;
        }
        GoToFound(NextMatch(board_, cursor_.Current(), searched_), Joined({texts::ListNotFound(), searched_}));
    }

    void GoToFound(std::uint32_t position, std::string notFound) {
        if (position != 0) return cursor_.GoTo(position);
        tk_.Beep();
        said_ = std::move(notFound);
    }

    // The area on the form; its line shows it as it is once the form is gone.
    void OpenArea() {
        const AreaLine line = board_.Line(cursor_.Current());
        if (!line.hasArea) return tk_.Beep();
        const std::optional<area::AreaRecord> now = EditArea(tk_, files_, line.position, line.record);
        tk_.HideCursor();
        if (now) board_.Replace(line.record, now->Raw().data());
    }

    // What stays while the list is open: frame, title, totals, heads, the
    // note of the pending change.
    void PaintFixed() {
        // Single lines at the sides, double ones above and below, as on the
        // Global Record form.
        tk_.FillRect(kLeftCol + 1, kHeadRow, kRightCol - 1, kBottomRow - 1, ' ', kInsideAttr);
        tk_.DrawFrame(kLeftCol, kTopRow, kRightCol, kBottomRow, screen::kSingleFrame, kFrameAttr);
        tk_.WriteAt(kLeftCol, kTopRow, kFrameAttr, "\xD5" + std::string(78, '\xCD') + "\xB8");
        tk_.WriteAt(kLeftCol, kBottomRow, kFrameAttr, "\xD4" + std::string(78, '\xCD') + "\xBE");
        tk_.WriteAt(kLeftCol, kRuleRow, kFrameAttr, "\xC3" + std::string(78, '\xC4') + "\xB4");
        tk_.WriteAt(2, kTopRow, kTitleLeadAttr, " ");
        tk_.WriteAt(3, kTopRow, kTitleAttr, texts::ListTitle() + ' ');
        const std::string totals = ' ' + Joined({Number(board_.Positions()), texts::ListTotals1(),
                                                 Number(board_.Records()), texts::ListTotals2()}) + ' ';
        tk_.WriteAt(static_cast<std::uint8_t>(kRightCol - 1 - totals.size()), kTopRow, kTotalsAttr, totals);

        tk_.WriteAt(kMarkCol, kHeadRow, kHeadAttr, fromDialog_ ? texts::ListHeadsWithNew() : texts::ListHeads());
        // The labels of the two fields on the Global Record form.
        tk_.WriteAt(kNoteCol, kNameRow, kLabelAttr, texts::ListNameLabel());
        tk_.WriteAt(kNoteCol, kJamBaseRow, kLabelAttr, texts::ListJamBaseLabel());

        const std::string change = ChangeNote(change_, board_.Positions());
        if (!change.empty()) tk_.WriteAt(kNoteCol, kRuleRow, kNoteAttr, SetIntoLine(change));
        if (board_.Positions() == 0)
            tk_.WriteAt(kNoteCol, kFirstLineRow, kLineAttr,
                        indexMissing_ ? texts::ListIndexMissing() : texts::ListNoPositions());
        if (change_.kind == PendingChange::Kind::kRemove) removedAreas_ = RemovedAreasNote(AreasRemoved(board_, change_));
    }

    // What a key may change: the lines, the details, the note, the help line.
    // Everything is drawn into the grid again; the terminal gets only the
    // cells that differ.
    void PaintMoving() {
        for (std::uint8_t i = 0; i < kPageLines && board_.Positions() != 0; ++i) {
            const std::uint32_t position = cursor_.Top() + i;
            const auto row = static_cast<std::uint8_t>(kFirstLineRow + i);
            if (position > board_.Positions()) {
                tk_.WriteAt(kMarkCol, row, kInsideAttr, std::string(kLineWidth, ' '));
                continue;
            }
            PaintLine(row, board_.Line(position), position == cursor_.Current());
        }
        const AreaLine current = board_.Line(cursor_.Current());
        tk_.WriteAt(kDetailCol, kNameRow, kValueAttr, Fitted(current.name, kRightCol - kDetailCol));
        tk_.WriteAt(kDetailCol, kJamBaseRow, kValueAttr, Fitted(current.jamBase, kRightCol - kDetailCol));
        // Right of the name, below the note of the removal: the areas it takes.
        if (!removedAreas_.empty())
            tk_.WriteAt(static_cast<std::uint8_t>(kRightCol - 1 - removedAreas_.size()), kNameRow, kNoteAttr,
                        removedAreas_);
        tk_.WriteAt(kLeftCol, kBottomRow, kFrameAttr, "\xD4" + std::string(78, '\xCD') + "\xBE");
        const std::string note = FlagNote(current, board_.Records());
        if (!note.empty()) tk_.WriteAt(kNoteCol, kBottomRow, kFlagAttr, SetIntoLine(note));
        if (!said_.empty()) tk_.ShowPrompt(said_);
        else if (typed_.Active()) tk_.ShowPrompt(Joined({texts::ListTyping1(), typed_.Digits(), texts::ListTyping2()}));
        else tk_.ShowPrompt(fromDialog_ ? texts::ListHelpFromDialog() : texts::ListHelp());
    }

    void PaintLine(std::uint8_t row, const AreaLine& line, bool current) {
        const LineMark mark = MarkOf(change_, line.position, board_.Positions());
        std::string text;
        text += MarkChar(mark);
        text += RightAligned(Number(line.position), kNumberWidth) + ' ';
        if (fromDialog_) text += NewPosition(line.position) + ' ';
        text += line.record == 0 ? texts::ListEmptyRecord() : RightAligned(Number(line.record), kNumberWidth);
        text += FlagChar(line);
        text += ' ';
        if (line.hasArea) {
            text += Fitted(line.name, fromDialog_ ? kNameWidth - kNewColumnWidth : kNameWidth) + ' ';
            text += Fitted(line.jamBase, kJamBaseWidth) + ' ';
            text += Fitted(area::TypeName(line.type), kTypeWidth) + ' ';
            text += RightAligned(Number(line.group), kNumberWidth);
        }
        const std::uint8_t attr = current ? kCurrentAttr : mark == LineMark::kDropped ? kDroppedAttr : kLineAttr;
        tk_.WriteAt(kMarkCol, row, attr, Fitted(text, kLineWidth));
        if (current) return;
        if (mark != LineMark::kNone && mark != LineMark::kDropped) {
            tk_.WriteAt(kMarkCol, row, kMoveAttr, std::string(1, MarkChar(mark)));
            tk_.WriteAt(kNewCol, row, kMoveAttr, NewPosition(line.position));
        }
        const auto flagCol = static_cast<std::uint8_t>(fromDialog_ ? kFlagCol + kNewColumnWidth : kFlagCol);
        if (FlagChar(line) != ' ') tk_.WriteAt(flagCol, row, kFlagAttr, std::string(1, FlagChar(line)));
    }

    // The position the line will have after F10, where it moves or goes.
    std::string NewPosition(std::uint32_t position) const {
        const std::uint32_t after = PositionAfter(change_, position, board_.Positions());
        if (after == position) return std::string(kNumberWidth, ' ');
        return RightAligned(after == 0 ? texts::ListGone() : Number(after), kNumberWidth);
    }

    static constexpr std::uint8_t kNewCol = kMarkCol + 1 + kNumberWidth + 1;
    static constexpr std::uint16_t kFindWidth = 60;

    screen::Toolkit& tk_;
    files::FileConventions& files_;
    AreaBoard& board_;
    const bool indexMissing_;
    const PendingChange change_;
    const bool fromDialog_;
    ListCursor cursor_;
    PositionEntry typed_;
    std::string searched_;      // the last search text
    std::string said_;          // on the prompt line until the next key: what a search did not find
    std::string removedAreas_;  // a removal's: how many of its positions hold areas
};

// The list over the whole screen, given back as it was however the list ends.
ListChoice ShowAreaList(screen::Toolkit& tk, files::FileConventions& files, AreaBoard& board, bool indexMissing,
                        const PendingChange& change) {
    // Without a saved screen the list could not give the screen back.
    const auto right = static_cast<std::uint8_t>(tk.ScreenCols() - 1);
    const auto bottom = static_cast<std::uint8_t>(tk.ScreenRows() - 1);
    if (tk.SaveRect(0, 0, right, bottom) < 0) {
        tk.Beep();
        return {};
    }
    struct GiveBack {
        screen::Toolkit& tk;
        ~GiveBack() { tk.CloseSaved(true); }
    } giveBack{tk};
    return AreaListView(tk, files, board, indexMissing, change).Run();
}

}  // namespace

ListChoice AreaList(screen::Toolkit& tk, files::FileConventions& files, const PendingChange& change) {
    // The list only reads the board: memory too short for a large board's
    // list ends the list with a word, not the run.
    try {
        LoadedBoard loaded = LoadAreaBoard(files);
        if (!loaded.board) {
            area::ShowNotices(tk, loaded.refusal);
            return {};
        }
        // The records a stopped change in place names may be half written
        // until the next change finishes it: the list says so before it shows them.
        if (loaded.recordChangePending) area::ShowNotice(tk, {files::RecordJournalPendingText(), true});
        return ShowAreaList(tk, files, *loaded.board, loaded.indexMissing, change);
    } catch (const std::bad_alloc&) {
        area::ShowNotice(tk, {texts::ListOutOfMemory(), true});
    }
    return {};
}

}  // namespace af::maint
