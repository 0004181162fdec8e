// The command processor on the terminal: the terminal handed over in its
// normal state, the program run and waited for, the terminal taken back.
#pragma once

#include <string>

#include "platform/shell.h"
#include "platform/terminal/ncurses_terminal.h"

namespace af::platform::terminal {

class TerminalShell final : public platform::Shell {
public:
    explicit TerminalShell(NcursesTerminal& terminal) : terminal_(terminal) {}

    // Runs the program (argv[0] the program, found on PATH when it has no
    // slash) with the terminal; shells get EXIT as a word that ends them
    // (see exit_word.h). A program that cannot be started is not reported.
    void RunCommandProcessor(const std::string& program) override;

private:
    NcursesTerminal& terminal_;
};

}  // namespace af::platform::terminal
