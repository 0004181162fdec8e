// Keyboard: BIOS keys turned into the program's one-byte key codes.
#include "screen/toolkit.h"

namespace af::screen {

void Toolkit::FlushKeys() { keys_.FlushKeys(); }

KeyCode Toolkit::ReadKeyCode() {
    FlushKeys();
    console_.Present();  // the user sees the screen the key answers
    for (;;) {
        const platform::BiosKey k = keys_.ReadKey();
        if (k.ch != 0) return k.ch;
        if (k.scan == 0) return 3;  // Ctrl-Break
        if (k.scan <= 127) return static_cast<KeyCode>(128 + k.scan);
        // Scan codes above 127 have no key code: wait for the next key.
    }
}

void Toolkit::WaitAnyKey() {
    FlushKeys();
    console_.Present();
    keys_.ReadKey();
}

}  // namespace af::screen
