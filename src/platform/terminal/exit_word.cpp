// Start-up files that define EXIT for the command shell.
#include "platform/terminal/exit_word.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace af::platform::terminal {
namespace {

std::string BaseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The match is exact, so a name such as "ksh93" is not recognised and the constructor then sets
// nothing up for it.
bool IsPosixShell(const std::string& name) {
    for (const char* shell : {"sh", "dash", "ash", "ksh", "mksh", "posh"}) {
        if (name == shell) return true;
    }
    return false;
}

const char* kHeader = "# Start-up file of this command shell, removed when the shell ends.\n";

// With --rcfile bash reads this file in place of ~/.bashrc, so the user's own is sourced here. The
// alias comes last so that it wins over an EXIT alias defined there.
std::string BashRc() {
    return std::string(kHeader) +
           "[ -r /etc/bash.bashrc ] && . /etc/bash.bashrc\n"
           "[ -r ~/.bashrc ] && . ~/.bashrc\n"
           "alias EXIT=exit\n";
}

bool IsNameCharacter(char c, bool first) {
    return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (!first && c >= '0' && c <= '9');
}

// The user's ENV with its parameters ($NAME, ${NAME}) replaced by their
// values, as the shell expands it before use. Nothing else of it is
// expanded: the value goes into the start-up file quoted, so no part of it
// is ever run as a command.
std::string ExpandedParameters(const std::string& text) {
    std::string out;
    for (std::size_t k = 0; k < text.size();) {
        if (text[k] != '$') {
            out += text[k++];
            continue;
        }
        // For "${HOME}/x", start is 2, the scan stops at the brace at 6, the name is HOME and k
        // moves on to 7, the slash.
        const bool braced = k + 1 < text.size() && text[k + 1] == '{';
        std::size_t end = k + (braced ? 2 : 1);
        const std::size_t start = end;
        while (end < text.size() && IsNameCharacter(text[end], end == start)) ++end;
        const bool closed = !braced || (end < text.size() && text[end] == '}');
        // Also taken for "$1", "$$" and "${A:-b}": only the dollar is copied, and the scan goes on
        // with the character after it.
        if (end == start || !closed) {
            out += text[k++];  // no parameter: the dollar stands for itself
            continue;
        }
        const char* value = std::getenv(text.substr(start, end - start).c_str());
        if (value != nullptr) out += value;
        k = end + (braced ? 1 : 0);
    }
    return out;
}

// The shell finds this file through ENV, so the text first puts the user's ENV back, or unsets it;
// otherwise shells started from this one would inherit the path of a file that is removed later.
std::string PosixEnv() {
    std::string text = kHeader;
    const char* userEnv = std::getenv("ENV");
    if (userEnv != nullptr && *userEnv != '\0') {
        const std::string file = ShellQuoted(ExpandedParameters(userEnv));
        // ENV gets its unexpanded text back, for later shells to expand themselves; the sourcing
        // line needs the expanded path, since single quotes stop expansion.
        text += "ENV=" + ShellQuoted(userEnv) + "\nexport ENV\n";
        text += "[ -r " + file + " ] && . " + file + "\n";
    } else {
        text += "unset ENV\n";
    }
    text += "alias EXIT=exit\n";
    return text;
}

std::string ZshEnv(const std::string& ownDirectory) {
    std::string text = kHeader;
    const char* userDir = std::getenv("ZDOTDIR");
    if (userDir != nullptr && *userDir != '\0') {
        text += "ZDOTDIR=" + ShellQuoted(userDir) + "\n";
    } else {
        text += "unset ZDOTDIR\n";
    }
    text +=
        "[ -r \"${ZDOTDIR:-$HOME}/.zshenv\" ] && . \"${ZDOTDIR:-$HOME}/.zshenv\"\n"
        "areaforge_zdotdir=\"${ZDOTDIR-}\"\n"
        "ZDOTDIR=" +
        ShellQuoted(ownDirectory) + "\n";
    return text;
}

// Puts back the directory saved by ZshEnv before sourcing the user's .zshrc, so that file and
// later shells see their own ZDOTDIR; an empty saved value means unset.
std::string ZshRc() {
    return std::string(kHeader) +
           "if [ -n \"$areaforge_zdotdir\" ]; then ZDOTDIR=\"$areaforge_zdotdir\"; else unset ZDOTDIR; fi\n"
           "unset areaforge_zdotdir\n"
           "[ -r \"${ZDOTDIR:-$HOME}/.zshrc\" ] && . \"${ZDOTDIR:-$HOME}/.zshrc\"\n"
           "alias EXIT=exit\n";
}

}  // namespace

// A single quote cannot stand inside single quotes, so each one closes the string, adds an escaped
// quote and reopens it: it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

ExitWord::ExitWord(const std::string& program) {
    const std::string name = BaseName(program);
    const bool bash = name == "bash";
    const bool zsh = name == "zsh";
    if (!bash && !zsh && !IsPosixShell(name)) return;

    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
    pattern += "/areaforge-shell-XXXXXX";
    // mkdtemp fills in the X's in place, so the pattern becomes the real path. On failure
    // directory_ stays empty, and the destructor has nothing to remove.
    if (mkdtemp(pattern.data()) == nullptr) return;
    directory_ = pattern;

    if (bash) {
        const std::string rc = WriteFile("bashrc", BashRc());
        if (!rc.empty()) arguments_ = {"--rcfile", rc};
    } else if (zsh) {
        // Both files are needed: with .zshenv alone, ZDOTDIR would stay on this directory and the
        // user's .zshrc would be skipped.
        if (!WriteFile(".zshenv", ZshEnv(directory_)).empty() && !WriteFile(".zshrc", ZshRc()).empty()) {
            environment_.emplace_back("ZDOTDIR", directory_);
        }
    } else {
        const std::string env = WriteFile("env", PosixEnv());
        if (!env.empty()) environment_.emplace_back("ENV", env);
    }
}

ExitWord::~ExitWord() {
    // Files go first, because rmdir removes only an empty directory.
    for (const std::string& file : files_) unlink(file.c_str());
    if (!directory_.empty()) rmdir(directory_.c_str());
}

std::string ExitWord::WriteFile(const std::string& name, const std::string& text) {
    const std::string path = directory_ + "/" + name;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return {};
    // Noted before writing, so that a partly written file is removed too.
    files_.push_back(path);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            close(fd);
            return {};
        }
        done += static_cast<std::size_t>(n);
    }
    return close(fd) == 0 ? path : std::string();
}

}  // namespace af::platform::terminal
