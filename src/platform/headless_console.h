// The console of a run without a screen (the commands for scripts): a grid
// that nobody sees, a silent speaker, and no keyboard at all.
#pragma once

#include <stdexcept>

#include "platform/console.h"
#include "platform/shell.h"

namespace af::platform {

class HeadlessConsole final : public Console {
public:
    bool IsColour() const override { return true; }
    void Tone(int, int) override {}
    void Present() override {}
    void PresentThrottled() override {}
};

// Thrown when a run without a screen would wait for a key: nobody could
// press it, so waiting would hang the script for good.
struct NoKeyboard : std::logic_error {
    NoKeyboard() : std::logic_error("a key was asked for where there is no keyboard") {}
};

class NoKeys final : public KeyInput {
public:
    BiosKey ReadKey() override { throw NoKeyboard(); }
    void FlushKeys() override {}
};

// Nothing of a run without a screen reaches the command processor.
class NoCommandShell final : public Shell {
public:
    void RunCommandProcessor(const std::string&) override {
        throw std::logic_error("the command processor was asked for where there is no screen");
    }
};

}  // namespace af::platform
