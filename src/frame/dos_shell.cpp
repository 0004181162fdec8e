#include "frame/dos_shell.h"

#include "frame/frame_texts.h"
#include "maint/maint_texts.h"
#include "platform/directories.h"

namespace af::frame {
namespace {

// The command processor: COMSPEC as on DOS, else the user's own shell.
std::string CommandProcessor(const platform::Environment& env) {
    for (const char* name : {"COMSPEC", "SHELL"}) {
        auto value = env.Get(name);
        if (value && !value->empty()) return *value;
    }
    return "/bin/sh";
}

}  // namespace

void DosShell(Program& p) {
    auto& tk = p.tk;
    // The terminal's own colours stand for the colour the screen had at start.
    const std::uint8_t startColour = 0x07;
    tk.FillRect(0, 0, tk.LastCol(), tk.LastRow(), ' ', startColour);
    tk.SetCursor(0, 0);
    tk.WriteAt(0, 0, 0x0E, maint::texts::ProgramName());
    tk.WriteAt(0, 2, 0x03, "Type 'EXIT' to return to " + maint::texts::ProgramName());
    tk.SetCursor(0, 3);

    const platform::HeldDirectory home;
    p.shell.RunCommandProcessor(CommandProcessor(p.env));
    // Every file the program opens by name lies in this directory: going on
    // anywhere else, or in a directory that its name no longer leads to,
    // would touch files the sysop is not looking at, so that ends the run.
    if (!home.Return()) p.files.FatalError(texts::ShellGoneDirectory());
}

}  // namespace af::frame
