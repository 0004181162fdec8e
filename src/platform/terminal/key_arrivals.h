// Which of the terminal's keys reach the program. On the PC a key typed
// while the program waits for one is never lost, however fast it follows the
// last; only keys typed while it was busy are discarded. A terminal hands
// keys over in bundles (a burst over ssh, a paste), so the keys that come
// while the program waits are kept here and given out one by one, in order,
// and only what was typed while it was busy counts as typed ahead.
//
// A bracketed paste is typed character by character: an escape sequence, a
// lone Esc or a control key (a line break, a tab) inside it is no key, so
// that pasted text never acts as Esc, Enter or a function key; its keys are
// marked as pasted. A paste that began while the program waited is the
// program's to the end, however long it takes to come through, unless the
// program drops the rest of it.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "platform/console.h"

namespace af::platform::terminal {

class KeyArrivals {
public:
    enum class Kind { kKey, kPasteStart, kPasteEnd };

    // Something the terminal sent. `waitedFor`: it came while the program
    // waited for a key; otherwise it was typed ahead and is discarded. Gives
    // a discarded key back, since an Ins still flips the Insert toggle.
    std::optional<BiosKey> Take(Kind kind, BiosKey key, bool waitedFor);
    // The next key kept for the program.
    std::optional<BiosKey> Next();
    // Drops the keys kept for the program and the rest of a paste under
    // way; gives them back, since an Ins still flips the Insert toggle.
    std::vector<BiosKey> DiscardKept();
    // Drops the pasted keys kept for the program and the rest of the paste.
    void DiscardPaste();
    // Between the brackets of a paste.
    bool InPaste() const { return inPaste_; }

private:
    std::deque<BiosKey> kept_;
    bool inPaste_ = false;
    bool pasteKept_ = false;
};

}  // namespace af::platform::terminal
