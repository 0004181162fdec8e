// The word EXIT returns from the command shell, as the notice before it says.
//
// DOS's command processor knows EXIT in any case; the shells here are
// case-sensitive and know only "exit". Each shell that reads a start-up file
// gets one of its own for this run, in a fresh temporary directory: it reads
// the user's usual start-up files and then defines the alias EXIT=exit.
//   bash     --rcfile FILE (FILE reads /etc/bash.bashrc and ~/.bashrc)
//   sh, dash, ash, ksh, mksh
//            ENV=FILE (FILE restores the user's ENV, reads what it names)
//   zsh      ZDOTDIR=DIR, whose .zshenv and .zshrc read the user's own and
//            put ZDOTDIR back, so later files come from the user's place
// Any other program runs as it is. The directory goes when the shell has ended.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace af::platform::terminal {

class ExitWord {
public:
    // Prepares the start-up files for the program (a path or a name found
    // on PATH). Without a usable temporary directory the shell runs as it is.
    explicit ExitWord(const std::string& program);
    ~ExitWord();
    ExitWord(const ExitWord&) = delete;
    ExitWord& operator=(const ExitWord&) = delete;

    // Arguments to pass after argv[0].
    const std::vector<std::string>& Arguments() const { return arguments_; }
    // Environment variables to set for the shell.
    const std::vector<std::pair<std::string, std::string>>& Environment() const { return environment_; }
    // The temporary directory, empty when none was made.
    const std::string& Directory() const { return directory_; }

private:
    std::string WriteFile(const std::string& name, const std::string& text);

    std::string directory_;
    std::vector<std::string> files_;
    std::vector<std::string> arguments_;
    std::vector<std::pair<std::string, std::string>> environment_;
};

// The text in single quotes for a POSIX shell, any character kept as it is.
std::string ShellQuoted(const std::string& text);

}  // namespace af::platform::terminal
