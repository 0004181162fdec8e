// The sequences common terminals send for the keys the program uses, besides
// the ones their terminfo entry names. A terminal seldom sends exactly what
// its TERM says: PuTTY and tmux under TERM=xterm send \E[1~ for Home, rxvt
// \EOd for Ctrl-Left, screen passes on the outer terminal's \E[1;5D. Mature
// terminal programs accept them all; where terminfo gives a sequence a
// meaning of its own, that meaning stands.
#pragma once

#include <span>
#include <string_view>

#include "platform/console.h"

namespace af::platform::terminal {

struct KeySequence {
    std::string_view bytes;
    BiosKey key;
};

std::span<const KeySequence> CommonKeySequences();

}  // namespace af::platform::terminal
