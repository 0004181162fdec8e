#include "maint/index_dialog.h"

#include <algorithm>

#include "area/notice_boxes.h"
#include "maint/area_files.h"
#include "maint/area_list.h"
#include "maint/maint_texts.h"
#include "screen/text_helpers.h"
#include "screen/toolkit.h"

namespace af::maint {
namespace {

using screen::ExitCode;

constexpr std::uint8_t kDialogFrameAttr = 0x0B;
constexpr std::uint8_t kDialogInsideAttr = 0x0F;
constexpr std::uint8_t kDialogLabelAttr = 0x04;
constexpr std::uint8_t kDialogTitleAttr = 0x03;
constexpr std::uint8_t kTotalAttr = 0x01;
constexpr std::uint8_t kValueNormalAttr = 0x03;
constexpr std::uint8_t kValueActiveAttr = 0x21;
constexpr std::uint8_t kCountWidth = 3;
constexpr std::uint8_t kPositionWidth = 5;
constexpr std::uint8_t kTotalWidth = 5;
constexpr std::uint8_t kValueCol = 51;

// Draws frame, inside, labels and title into the current window (the box).
void DrawIndexDialog(screen::Toolkit& tk, std::string_view title, std::string_view countLabel,
                     std::string_view positionLabel) {
    tk.DrawFrame(tk.WinLeft(0), tk.WinTop(0), tk.WinRight(0), tk.WinBottom(0), screen::kDoubleFrame,
                 kDialogFrameAttr);
    tk.FillRect(tk.WinLeft(1), tk.WinTop(1), tk.WinRight(-1), tk.WinBottom(-1), ' ', kDialogInsideAttr);
    tk.WriteAt(tk.WinLeft(2), tk.WinTop(1), kDialogLabelAttr, countLabel);
    tk.WriteAt(tk.WinLeft(2), tk.WinTop(2), kDialogLabelAttr, positionLabel);
    // The title stays on the bottom frame line, clear of the right corner.
    const std::size_t room = static_cast<std::size_t>(tk.WinRight(0) - tk.WinLeft(0)) - 5;
    std::string shown = " ";
    shown += title.substr(0, room);
    shown += ' ';
    tk.WriteAt(tk.WinLeft(2), tk.WinBottom(0), kDialogTitleAttr, shown);
}

// Normal: the number and spaces up to the width, in 03h. Active: the number
// alone in 21h, so that the line editor takes that colour.
void ShowValue(screen::Toolkit& tk, std::uint8_t x, std::uint8_t y, std::uint8_t width, std::uint32_t value,
               bool active) {
    const std::string text = std::to_string(value);
    if (active) return tk.WriteAt(x, y, kValueActiveAttr, text);
    tk.WriteAt(x, y, kValueNormalAttr, screen::PadRight(text, width));
}

// Shows the value active and runs the line editor on it. Returns the number
// typed (a text below 1, empty or not a number counts as 1), or the limit
// after its notice when the number is above it. Value and limit are wider
// than a count: one past the last of 65535 entries is a position too.
std::uint32_t EditValue(screen::Toolkit& tk, std::uint8_t x, std::uint8_t y, std::uint8_t width,
                        std::uint32_t value, const NumberLimit& limit, ExitCode& lastKey, std::uint8_t& field) {
    ShowValue(tk, x, y, width, value, true);
    std::string text = std::to_string(value);
    tk.EditField(x, y, width, screen::CharSet::Digits(), text, lastKey, field);
    const auto typed = static_cast<std::uint32_t>(std::max<std::int32_t>(screen::StrToLong(text), 1));
    if (typed <= limit.most) return typed;
    area::ShowNotice(tk, limit.notice);
    return static_cast<std::uint32_t>(limit.most);
}

// One visit of the open window. N stays within 1 to its limit and P within
// 1 to its own, so that a change F10 makes lies inside the index counted.
class IndexDialogRun {
public:
    IndexDialogRun(screen::Toolkit& tk, files::FileConventions& files, ExitCode& lastKey, const CountedIndex& counted,
                   const IndexDialogPolicy& policy)
        : tk_(tk),
          files_(files),
          lastKey_(lastKey),
          policy_(policy),
          counted_(counted),
          p_(static_cast<std::uint32_t>(policy.firstPosition(counted.entries))),
          countRow_(static_cast<std::uint8_t>(policy.top + 1)),
          positionRow_(static_cast<std::uint8_t>(policy.top + 2)) {}

    void Run() {
        ShowPosition();
        ShowTotal();
        do {
            switch (field_) {
            case 1: EditCount(); break;
            case 2: EditPosition(); break;
            case 0: field_ = 2; break;
            default: field_ = 1; break;
            }
            if (lastKey_ == screen::kExitF2) FromTheList(AreaList(tk_, files_, {policy_.kind, p_, n_}));
            if (lastKey_ == screen::kExitF10) Change();
        } while (lastKey_ != screen::kExitEsc && !(policy_.closesWhenEmpty && Entries() == 0));
    }

private:
    // E: the entries of the index counted, which the window opened only
    // within 65535; another copy may have made it longer since.
    std::uint64_t Entries() const { return std::min(counted_.entries, kMaxRecords); }
    IndexRequest Request() const { return {Entries(), p_, n_}; }

    void Change() {
        if (const files::Outcome refusal = policy_.rules(Request()); !refusal.Done())
            return area::ShowNotices(tk_, refusal);
        // The rules hold P <= E + 1 <= 65535 here, and N <= 100 or N <= E.
        const files::Outcome outcome = policy_.change(files_, static_cast<std::uint16_t>(p_), n_, counted_);
        area::ShowNotices(tk_, outcome);
        // After a change that did nothing: the AreaIndex as it is now.
        if (!outcome.Done()) counted_ = CountIndex(files_);
        const std::string report = texts::RebuildEndedReport() + policy_.endedCount + std::to_string(n_) +
                                   policy_.endedPosition + std::to_string(p_) + policy_.endedEnd;
        BringBack();
        if (outcome.Done()) {
            try {
                area::ShowNotice(tk_, policy_.done);
            } catch (platform::EndRequested& end) {
                // Asked to end before the box was seen (during the rebuild, say).
                end.report = report;
                throw;
            }
        }
        ShowTotal();
    }

    // The list gives a line's position as P (the position field then
    // current, within its limit), or asks for F10 as marked.
    void FromTheList(const ListChoice& choice) {
        if (choice.kind == ListChoice::Kind::kChange) {
            lastKey_ = screen::kExitF10;
            return;
        }
        if (choice.kind != ListChoice::Kind::kPosition) return;
        const NumberLimit limit = policy_.positionLimit(Request());
        p_ = choice.position;
        if (p_ > limit.most) {
            area::ShowNotice(tk_, limit.notice);
            p_ = static_cast<std::uint32_t>(limit.most);
        }
        field_ = 2;
        ShowPosition();
        ShowTotal();
    }

    // The fields within the index as it is now; those that moved are shown anew.
    void BringBack() {
        IndexRequest now = Request();
        policy_.bringBack(now);
        if (now.position != p_) {
            p_ = static_cast<std::uint32_t>(now.position);
            ShowPosition();
        }
        if (now.count != n_) {
            n_ = static_cast<std::uint16_t>(now.count);
            ShowCount();
        }
    }

    void EditCount() {
        const NumberLimit limit = policy_.countLimit(Request());
        tk_.ShowPrompt(policy_.countHint(Request()));
        n_ = static_cast<std::uint16_t>(EditValue(tk_, kValueCol, countRow_, kCountWidth, n_, limit, lastKey_, field_));
        ShowPosition();
        ShowTotal();
        ShowCount();
    }

    void EditPosition() {
        const NumberLimit limit = policy_.positionLimit(Request());
        tk_.ShowPrompt(policy_.positionHint(Request()));
        ShowTotal();
        p_ = EditValue(tk_, kValueCol, positionRow_, kPositionWidth, p_, limit, lastKey_, field_);
        ShowPosition();
        ShowTotal();
    }

    void ShowCount() { ShowValue(tk_, kValueCol, countRow_, kCountWidth, n_, false); }
    void ShowPosition() { ShowValue(tk_, kValueCol, positionRow_, kPositionWidth, p_, false); }

    // The count the AreaIndex will have, where the policy shows it.
    void ShowTotal() {
        if (policy_.totalLabel.empty()) return;
        const std::string total = screen::PadRight(std::to_string(Entries() + n_), kTotalWidth);
        tk_.WriteAt(tk_.WinLeft(2), tk_.WinTop(3), kTotalAttr, policy_.totalLabel + total);
    }

    screen::Toolkit& tk_;
    files::FileConventions& files_;
    ExitCode& lastKey_;
    const IndexDialogPolicy& policy_;
    CountedIndex counted_;  // the index E is taken from, and the change made to
    std::uint16_t n_ = 1;
    // Up to E + 1, which is 65536 once the AreaIndex is full.
    std::uint32_t p_;
    const std::uint8_t countRow_, positionRow_;
    std::uint8_t field_ = 1;
};

}  // namespace

void IndexDialog(screen::Toolkit& tk, files::FileConventions& files, ExitCode& lastKey,
                 std::string_view workAreaTitle, const IndexDialogPolicy& policy) {
    if (const files::Outcome ready = EnsureAreaFiles(files); !ready.Done()) return area::ShowNotices(tk, ready);
    const CountedIndex counted = CountIndex(files);
    if (const files::Outcome takes = policy.takes(counted.entries); !takes.Done()) return area::ShowNotices(tk, takes);
    // Without a saved screen under it the window could not be taken away again.
    if (tk.OpenShadowWindow(21, policy.top, 57, 8) < 0) return tk.Beep();
    DrawIndexDialog(tk, workAreaTitle, policy.countLabel, policy.positionLabel);
    IndexDialogRun(tk, files, lastKey, counted, policy).Run();
    lastKey = screen::kExitEnter;
    tk.CloseSaved(true);
}

}  // namespace af::maint
