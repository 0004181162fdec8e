// Typing into the program's input fields as an operator does: every key
// waits until the program waits for it.
#pragma once

#include <string_view>

#include "pty_harness.h"

namespace af::e2e {

// With the cursor on the first character of a field holding `oldLength`
// characters: deletes them all and types `text`, whether the editor is in
// insert or overwrite mode.
inline void ReplaceFieldText(PtyHarness& term, int oldLength, std::string_view text) {
    for (int i = 0; i < oldLength; ++i) term.Press(VTERM_KEY_DEL);
    for (char c : text) term.Type(static_cast<char32_t>(c));
}

}  // namespace af::e2e
