#include "maint/remove_dialog.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "area/notice_boxes.h"
#include "maint/area_files.h"
#include "maint/area_list.h"
#include "maint/index_dialog_parts.h"
#include "maint/index_rebuild.h"
#include "maint/maint_texts.h"
#include "screen/text_helpers.h"

namespace af::maint {
namespace {

using screen::ExitCode;

constexpr std::uint8_t kValueCol = 51;
constexpr std::uint8_t kCountRow = 6;
constexpr std::uint8_t kPositionRow = 7;

// Holds 1 <= P, 1 <= N and P + N - 1 <= E after every step, so that both
// limits stay positive and the removed range lies inside the AreaIndex.
class RemoveRun {
public:
    RemoveRun(files::FileConventions& files, ExitCode& lastKey, const CountedIndex& counted)
        : tk_(files.Tk()),
          files_(files),
          lastKey_(lastKey),
          counted_(counted),
          e_(static_cast<std::uint16_t>(counted.entries)) {}

    void Run() {
        ShowValue(tk_, kValueCol, kPositionRow, kPositionWidth, p_, false);
        do {
            switch (field_) {
            case 1: EditCount(); break;
            case 2: EditPosition(); break;
            case 0: field_ = 2; break;
            default: field_ = 1; break;
            }
            if (lastKey_ == screen::kExitF2) AreaList(files_, {PendingChange::Kind::kRemove, p_, n_});
            if (lastKey_ == screen::kExitF10) Remove();
        } while (lastKey_ != screen::kExitEsc && e_ != 0);
    }

private:
    void Remove() {
        const files::Outcome outcome = RemoveIndexEntries(files_, p_, n_, counted_);
        area::ShowNotices(tk_, outcome);
        const bool done = outcome.Done();
        // After a removal that did nothing: the AreaIndex as it is now.
        if (!done) counted_ = CountIndex(files_);
        e_ = static_cast<std::uint16_t>(std::min(counted_.entries, kMaxRecords));
        const std::string report = texts::RebuildEndedReport() + texts::RemoveEndedReport1() + std::to_string(n_) +
                                   texts::RemoveEndedReport2() + std::to_string(p_) + texts::RemoveEndedReport3();
        if (p_ > e_) {
            p_ = 1;
            ShowValue(tk_, kValueCol, kPositionRow, kPositionWidth, p_, false);
        }
        // The count may now reach past the end; it is brought back within it.
        if (e_ != 0 && n_ > e_ - p_ + 1) {
            n_ = static_cast<std::uint16_t>(e_ - p_ + 1);
            ShowValue(tk_, kValueCol, kCountRow, kCountWidth, n_, false);
        }
        if (!done) return;
        try {
            tk_.Beep();
            tk_.MessageBox(texts::RemoveDone());
        } catch (platform::EndRequested& end) {
            // Asked to end before the box was seen (during the rebuild, say).
            end.report = report;
            throw;
        }
    }

    void EditCount() {
        const auto limit = static_cast<std::uint16_t>(e_ - p_ + 1);
        tk_.ShowPrompt(texts::RemoveCountHint() + ' ' + screen::WordToStr(limit));
        n_ = static_cast<std::uint16_t>(EditValue(tk_, kValueCol, kCountRow, kCountWidth, n_, limit,
                                                  texts::RemoveCountLimit() + ' ' + screen::WordToStr(limit),
                                                  lastKey_, field_));
        ShowValue(tk_, kValueCol, kPositionRow, kPositionWidth, p_, false);
        ShowValue(tk_, kValueCol, kCountRow, kCountWidth, n_, false);
    }

    void EditPosition() {
        const auto limit = static_cast<std::uint16_t>(e_ - n_ + 1);
        tk_.ShowPrompt(texts::RemovePositionHint() + ' ' + screen::WordToStr(limit));
        p_ = static_cast<std::uint16_t>(EditValue(tk_, kValueCol, kPositionRow, kPositionWidth, p_, limit,
                                                  texts::RemovePositionLimit() + ' ' + screen::WordToStr(limit),
                                                  lastKey_, field_));
        ShowValue(tk_, kValueCol, kPositionRow, kPositionWidth, p_, false);
    }

    screen::Toolkit& tk_;
    files::FileConventions& files_;
    ExitCode& lastKey_;
    CountedIndex counted_;  // the index E was taken from
    std::uint16_t e_;
    std::uint16_t n_ = 1;
    std::uint16_t p_ = 1;
    std::uint8_t field_ = 1;
};

}  // namespace

void RemoveDialog(files::FileConventions& files, ExitCode& lastKey, std::string_view workAreaTitle) {
    screen::Toolkit& tk = files.Tk();
    if (const files::Outcome ready = EnsureAreaFiles(files); !ready.Done()) return area::ShowNotices(tk, ready);
    const CountedIndex counted = CountIndex(files);
    if (const auto beyond = RefuseAreaIndexBeyondLimit(counted.entries)) return area::ShowNotice(tk, *beyond);
    if (counted.entries == 0) {
        tk.Beep();
        tk.MessageBox(texts::RemoveEmptyIndex());
        return;
    }
    // Without a saved screen under it the window could not be taken away again.
    if (tk.OpenShadowWindow(21, 5, 57, 8) < 0) return tk.Beep();
    DrawIndexDialog(tk, workAreaTitle, texts::RemoveCountLabel(), texts::RemovePositionLabel());
    RemoveRun(files, lastKey, counted).Run();
    lastKey = screen::kExitEnter;
    tk.CloseSaved(true);
}

}  // namespace af::maint
