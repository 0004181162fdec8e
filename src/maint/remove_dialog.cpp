/*
 * Describes removal to the shared index dialog: one policy object gathers the texts, the limits,
 * the rules and the change itself, and IndexDialog runs with it. The callbacks work on the current
 * request, so limits and hints follow its count, position and entry total.
 */
#include "maint/remove_dialog.h"

#include <string>

#include "maint/index_dialog.h"
#include "maint/maint_texts.h"

namespace af::maint {

void RemoveDialog(screen::Toolkit& tk, files::FileConventions& files, screen::ExitCode& lastKey,
                  std::string_view workAreaTitle) {
    const IndexDialogPolicy remove{
        .kind = PendingChange::Kind::kRemove,
        .top = 5,
        .countLabel = texts::RemoveCountLabel(),
        .positionLabel = texts::RemovePositionLabel(),
        .totalLabel = {},
        .takes = IndexTakesRemoval,
        .firstPosition = [](std::uint64_t) { return std::uint64_t{1}; },
        .countLimit = RemoveCountLimit,
        .positionLimit = RemovePositionLimit,
        .countHint =
            [](const IndexRequest& r) {
                // Worked out from the request at each call, so the number shown follows the
                // position chosen.
                return texts::RemoveCountHint() + ' ' + std::to_string(RemoveCountLimit(r).most);
            },
        .positionHint =
            [](const IndexRequest& r) {
                return texts::RemovePositionHint() + ' ' + std::to_string(RemovePositionLimit(r).most);
            },
        .rules = RemovalRules,
        .change = RemoveIndexEntries,
        // A position past the end goes back to the first; the count may then
        // reach past the end, and is brought back within it.
        .bringBack =
            [](IndexRequest& r) {
                // The position is settled first because the count's room is measured from it.
                if (r.position > r.entries) r.position = 1;
                // With 10 entries and position 8, a count of 5 becomes 10 - 8 + 1 = 3. With no
                // entries the count is left alone.
                if (r.entries != 0 && r.count > r.entries - r.position + 1) r.count = r.entries - r.position + 1;
            },
        .done = {texts::RemoveDone(), true},
        .endedCount = texts::RemoveEndedReport1(),
        .endedPosition = texts::RemoveEndedReport2(),
        .endedEnd = texts::RemoveEndedReport3(),
        .closesWhenEmpty = true,
    };
    IndexDialog(tk, files, lastKey, workAreaTitle, remove);
}

}  // namespace af::maint
