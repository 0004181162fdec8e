// The dialog that changes the board's area numbering, as the insert dialog
// and as the remove dialog: a boxed window with a count N and a position P,
// each edited within its limit; F2 shows the area list with what F10 would
// change, F10 makes the change, several per visit; Esc closes it. What makes
// the two differ is the policy each gives it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "files/file_conventions.h"
#include "files/outcome.h"
#include "maint/area_board.h"
#include "maint/index_rebuild.h"
#include "maint/index_rules.h"
#include "screen/key_codes.h"
#include "screen/toolkit.h"

namespace af::maint {

struct IndexDialogPolicy {
    PendingChange::Kind kind;  // for the marks of the area list
    std::uint8_t top;          // the window's top row; the two fields on the rows below it
    std::string countLabel, positionLabel;
    // Below the fields, followed by the count the index will have; none when empty.
    std::string totalLabel;
    // Whether the index as counted takes the change at all; no window otherwise.
    files::Outcome (*takes)(std::uint64_t entries);
    std::uint64_t (*firstPosition)(std::uint64_t entries);
    NumberLimit (*countLimit)(const IndexRequest&);
    NumberLimit (*positionLimit)(const IndexRequest&);
    std::string (*countHint)(const IndexRequest&);
    std::string (*positionHint)(const IndexRequest&);
    // F10: the rules, then the change itself.
    files::Outcome (*rules)(const IndexRequest&);
    files::Outcome (*change)(files::FileConventions&, std::uint16_t p, std::uint16_t n, CountedIndex&);
    // After F10, done or not: the fields brought back within the index as it is now.
    void (*bringBack)(IndexRequest&);
    files::Notice done;
    // What was done, for standard error when the program is asked to end
    // before the box that tells of it was seen: the texts before N, between
    // N and P, and after P.
    std::string endedCount, endedPosition, endedEnd;
    bool closesWhenEmpty;  // a change that leaves no entry ends the visit
};

// Shows the refusal when the area files are not there to change or the
// index does not take the change, else opens the window. Leaves lastKey at
// kExitEnter once its window has been open; the screen under the window is
// given back as it was.
void IndexDialog(screen::Toolkit& tk, files::FileConventions& files, screen::ExitCode& lastKey,
                 std::string_view workAreaTitle, const IndexDialogPolicy& policy);

}  // namespace af::maint
