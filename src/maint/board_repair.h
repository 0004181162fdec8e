// The board's repair: what the board check finds and the files themselves
// prove, put right under the board lock, each change of AREAS.IDX through
// the index rebuild with its backup, so that every moment leaves a whole
// index. What cannot be proven is left as it is, and listed.
//
// The repairs: AREAS.BAK put back where AREAS.IDX is missing; positions past
// the end of AREAS.DAT emptied; the second and later positions of one record
// emptied, the first kept; the records at the end of AREAS.DAT that no
// position names (after the last one that a position names: what a stopped
// creation leaves) given positions in order, in the empty room at the end of
// AREAS.IDX first, then appended; temporary files of stopped changes removed.
// Positions are judged only against an AREAS.DAT of whole records, and only
// in an AREAS.IDX of whole positions.
#pragma once

#include <string>
#include <vector>

#include "files/file_conventions.h"
#include "files/outcome.h"
#include "maint/board_check.h"

namespace af::maint {

struct RepairReport {
    // Done when the repair ran (its lines and findings then say what it did
    // and what is left); else busy or refused, and nothing was changed.
    files::Outcome outcome;
    // Neither AREAS.DAT nor AREAS.IDX is there: nothing to repair.
    bool noBoard = false;
    // Refused as a file of the board is there but cannot be opened.
    bool unreadable = false;
    // One line a repair made (or, in a dry run, that would be made), in the
    // board's character set.
    std::vector<std::string> repairs;
    // A repair that failed part way: its cause is kept with the run's
    // failures, and the lines say only what was done.
    bool failed = false;
    // The findings left after the repairs (in a dry run: that would be left).
    std::vector<Finding> left;
};

// `dryRun`: takes the same lock and opens the same files with the access the
// repair needs, and changes nothing. A fatal error ends it as everywhere.
RepairReport RepairBoard(files::FileConventions& files, bool dryRun);

}  // namespace af::maint
