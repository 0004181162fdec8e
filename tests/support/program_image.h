// A program, its arguments and its whole environment, laid out for execve
// before a fork: the child of a fork must not allocate (another thread may
// have held the allocator's lock at the fork).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace af::testing {

class ProgramImage {
public:
    ProgramImage(const std::string& binary, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env);
    // The pointers point into the strings: an image stays where it was made.
    ProgramImage(const ProgramImage&) = delete;
    ProgramImage& operator=(const ProgramImage&) = delete;

    // In the child: becomes the program, or ends with exit code 127.
    [[noreturn]] void Exec() const;

private:
    std::vector<std::string> argv_, env_;
    std::vector<char*> argp_, envp_;
};

// The small fixed environment a run of the program starts from.
std::map<std::string, std::string> BaseEnvironment(const std::string& home);

}  // namespace af::testing
