/*
 * Supplies what is particular to insertion, as a table of texts, limits and functions, and hands
 * it to the shared index dialog, which runs the visit. The rules and the change come from the same
 * functions a command can use, so both refuse alike.
 */
#include "maint/insert_dialog.h"

#include <string>

#include "maint/index_dialog.h"
#include "maint/maint_texts.h"

namespace af::maint {

void InsertDialog(screen::Toolkit& tk, files::FileConventions& files, screen::ExitCode& lastKey,
                  std::string_view workAreaTitle) {
    // The lambdas capture nothing: what they need arrives as an argument, so they follow the
    // entries and position of the moment.
    const IndexDialogPolicy insert{
        .kind = PendingChange::Kind::kInsert,
        .top = 4,
        .countLabel = texts::InsertCountLabel(),
        .positionLabel = texts::InsertPositionLabel(),
        .totalLabel = texts::InsertTotalLabel(),
        .takes = IndexTakesInsertion,
        // Appending is where it starts.
        .firstPosition = [](std::uint64_t entries) { return entries + 1; },
        .countLimit = InsertCountLimit,
        .positionLimit = InsertPositionLimit,
        .countHint = [](const IndexRequest&) { return texts::InsertCountHint(); },
        .positionHint =
            [](const IndexRequest& r) {
                return texts::InsertPositionHint1() + ' ' + std::to_string(r.position) + ' ' +
                       texts::InsertPositionHint2();
            },
        .rules = InsertionRules,
        .change = InsertIndexEntries,
        .bringBack =
            [](IndexRequest& r) {
                // With 10 entries a position of 15 becomes 11, the appending one; 11 or less stays
                // as typed.
                if (r.position > r.entries + 1) r.position = r.entries + 1;
            },
        .done = {texts::InsertDone(), true},
        .endedCount = texts::InsertEndedReport1(),
        .endedPosition = texts::InsertEndedReport2(),
        .endedEnd = texts::InsertEndedReport3(),
        .closesWhenEmpty = false,
    };
    IndexDialog(tk, files, lastKey, workAreaTitle, insert);
}

}  // namespace af::maint
