#include "maint/insert_dialog.h"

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

constexpr std::uint16_t kMaxCount = 100;
constexpr std::uint8_t kValueCol = 51;
constexpr std::uint8_t kCountRow = 5;
constexpr std::uint8_t kPositionRow = 6;

class InsertRun {
public:
    InsertRun(files::FileConventions& files, ExitCode& lastKey, const CountedIndex& counted)
        : tk_(files.Tk()),
          files_(files),
          lastKey_(lastKey),
          counted_(counted),
          e_(static_cast<std::uint16_t>(counted.entries)),
          p_(std::uint32_t{e_} + 1) {}

    void Run() {
        ShowValue(tk_, kValueCol, kPositionRow, kPositionWidth, p_, false);
        ShowTotal();
        do {
            switch (field_) {
            case 1: EditCount(); break;
            case 2: EditPosition(); break;
            case 0: field_ = 2; break;
            default: field_ = 1; break;
            }
            if (lastKey_ == screen::kExitF2) AreaList(files_, {PendingChange::Kind::kInsert, p_, n_});
            if (lastKey_ == screen::kExitF10) Insert();
        } while (lastKey_ != screen::kExitEsc);
    }

private:
    void Insert() {
        if (std::uint32_t{e_} + n_ > kMaxRecords) {
            // The AreaIndex could not count its own entries any more.
            tk_.Beep();
            tk_.MessageBox(e_ == kMaxRecords ? texts::InsertIndexFull() : texts::InsertTooMany());
            return;
        }
        // P <= E + 1 <= 65535 here, as E + N fits.
        const files::Outcome outcome = InsertIndexEntries(files_, static_cast<std::uint16_t>(p_), n_, counted_);
        area::ShowNotices(tk_, outcome);
        if (!outcome.Done()) return Recount();
        e_ = static_cast<std::uint16_t>(counted_.entries);
        try {
            tk_.Beep();
            tk_.MessageBox(texts::InsertDone());
        } catch (platform::EndRequested& end) {
            // Asked to end before the box was seen (during the rebuild, say).
            end.report = texts::RebuildEndedReport() + texts::InsertEndedReport1() + std::to_string(n_) +
                         texts::InsertEndedReport2() + std::to_string(p_) + texts::InsertEndedReport3();
            throw;
        }
        ShowTotal();
    }

    // After an insertion that did nothing: the AreaIndex as it is now, and
    // the position brought back within it.
    void Recount() {
        counted_ = CountIndex(files_);
        e_ = static_cast<std::uint16_t>(std::min(counted_.entries, kMaxRecords));
        if (p_ > std::uint32_t{e_} + 1) {
            p_ = std::uint32_t{e_} + 1;
            ShowValue(tk_, kValueCol, kPositionRow, kPositionWidth, p_, false);
        }
        ShowTotal();
    }

    // The count the AreaIndex will have, which is its last position.
    void ShowTotal() {
        const std::string total = screen::PadRight(std::to_string(static_cast<std::uint32_t>(e_) + n_), 5);
        tk_.WriteAt(tk_.WinLeft(2), tk_.WinTop(3), 0x01, texts::InsertTotalLabel() + total);
    }

    void EditCount() {
        tk_.ShowPrompt(texts::InsertCountHint());
        n_ = static_cast<std::uint16_t>(EditValue(tk_, kValueCol, kCountRow, kCountWidth, n_, kMaxCount,
                                                  texts::InsertCountLimit(), lastKey_, field_));
        ShowValue(tk_, kValueCol, kPositionRow, kPositionWidth, p_, false);
        ShowTotal();
        ShowValue(tk_, kValueCol, kCountRow, kCountWidth, n_, false);
    }

    void EditPosition() {
        tk_.ShowPrompt(texts::InsertPositionHint1() + ' ' + std::to_string(p_) + ' ' + texts::InsertPositionHint2());
        ShowTotal();
        const std::uint32_t limit = std::uint32_t{e_} + 1;
        p_ = EditValue(tk_, kValueCol, kPositionRow, kPositionWidth, p_, limit,
                       texts::InsertPositionLimit() + ' ' + std::to_string(limit), lastKey_, field_);
        ShowValue(tk_, kValueCol, kPositionRow, kPositionWidth, p_, false);
        ShowTotal();
    }

    screen::Toolkit& tk_;
    files::FileConventions& files_;
    ExitCode& lastKey_;
    CountedIndex counted_;  // the index E was taken from
    std::uint16_t e_;
    std::uint16_t n_ = 1;
    // Up to E + 1, which is 65536 once the AreaIndex is full.
    std::uint32_t p_;
    std::uint8_t field_ = 1;
};

}  // namespace

void InsertDialog(files::FileConventions& files, ExitCode& lastKey, std::string_view workAreaTitle) {
    screen::Toolkit& tk = files.Tk();
    if (const files::Outcome ready = EnsureAreaFiles(files); !ready.Done()) return area::ShowNotices(tk, ready);
    const CountedIndex counted = CountIndex(files);
    if (const auto beyond = RefuseAreaIndexBeyondLimit(counted.entries)) return area::ShowNotice(tk, *beyond);
    if (counted.entries == kMaxRecords) {
        tk.Beep();
        tk.MessageBox(texts::InsertIndexFull());
        return;
    }
    // Without a saved screen under it the window could not be taken away again.
    if (tk.OpenShadowWindow(21, 4, 57, 8) < 0) return tk.Beep();
    DrawIndexDialog(tk, workAreaTitle, texts::InsertCountLabel(), texts::InsertPositionLabel());
    InsertRun(files, lastKey, counted).Run();
    lastKey = screen::kExitEnter;
    tk.CloseSaved(true);
}

}  // namespace af::maint
