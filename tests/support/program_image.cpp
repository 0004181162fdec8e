/*
 * Builds the argument and environment arrays in the constructor, so that Exec only hands over
 * finished pointers. The strings are complete before NullEnded takes their addresses, since a
 * vector that grows afterwards could move them.
 */
#include "program_image.h"

#include <unistd.h>

namespace af::testing {
namespace {

std::vector<char*> NullEnded(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ProgramImage::ProgramImage(const std::string& binary, const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& env) {
    argv_.push_back(binary);
    argv_.insert(argv_.end(), args.begin(), args.end());
    for (const auto& [name, value] : env) env_.push_back(name + "=" + value);
    argp_ = NullEnded(argv_);
    envp_ = NullEnded(env_);
}

void ProgramImage::Exec() const {
    execve(argp_[0], argp_.data(), envp_.data());
    // Reached only when execve fails; _exit skips the exit handlers and stdio buffers copied from
    // the parent.
    _exit(127);
}

std::map<std::string, std::string> BaseEnvironment(const std::string& home) {
    return {
        {"PATH", "/usr/local/bin:/usr/bin:/bin"},
        {"HOME", home},
        {"TERM", "xterm-256color"},
        {"LANG", "C.UTF-8"},
    };
}

}  // namespace af::testing
