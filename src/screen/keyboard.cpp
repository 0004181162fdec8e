// Keyboard: BIOS keys turned into the program's one-byte key codes.
#include "screen/toolkit.h"

namespace af::screen {

void Toolkit::FlushKeys() { keys_.FlushKeys(); }

void Toolkit::PrepareKeyWait() {
    FlushKeys();
    if (views_ != viewsAtLastKey_) {
        keys_.DiscardKeptKeys();
        viewsAtLastKey_ = views_;
    }
    console_.Present();  // the user sees the screen the key answers
}

KeyCode Toolkit::ReadKeyCode() { return ReadKey(nullptr); }

KeyCode Toolkit::ReadKey(const CharSet* typeable) {
    PrepareKeyWait();
    for (;;) {
        const platform::BiosKey k = keys_.ReadKey();
        // A paste types text into a field: no control key, nothing else.
        if (k.pasted && (typeable == nullptr || k.ch < ' ' || !typeable->Contains(k.ch))) continue;
        if (k.ch != 0) return k.ch;
        if (k.scan == 0) return 3;  // Ctrl-Break
        if (k.scan <= 127) return static_cast<KeyCode>(128 + k.scan);
        // Scan codes above 127 have no key code: wait for the next key.
    }
}

void Toolkit::WaitAnyKey() {
    PrepareKeyWait();
    while (keys_.ReadKey().pasted) {
    }
}

}  // namespace af::screen
