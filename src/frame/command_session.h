// One command for scripts, run without the screen: the toolkit on a console
// that nobody sees, whose message boxes become lines of the command's
// report; the file conventions; and the program state for the operations
// that need it.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "board/file_services.h"
#include "files/outcome.h"
#include "frame/program.h"
#include "platform/environment.h"
#include "platform/headless_console.h"
#include "screen/toolkit.h"

namespace af::frame {

// Exit codes of the commands.
inline constexpr int kCommandDone = 0;
inline constexpr int kCommandNotDone = 1;
inline constexpr int kCommandBadArguments = 2;

// Where a command runs and writes.
struct CommandContext {
    board::FileServices& fs;
    const platform::Environment& env;
    std::string workDir;  // the current directory, for the paths of error lines
    std::ostream& out;
    std::ostream& err;
};

class CommandSession : private screen::MessageSink {
public:
    explicit CommandSession(CommandContext& context);
    CommandSession(const CommandSession&) = delete;
    CommandSession& operator=(const CommandSession&) = delete;

    Program& State() { return program_; }
    files::FileConventions& Files() { return program_.files; }
    screen::Toolkit& Tk() { return toolkit_; }
    std::ostream& Out() { return context_.out; }
    const platform::Environment& Env() const { return context_.env; }

    // Runs the operation; false when a fatal error ended it (its message is
    // kept for the report).
    bool Run(const std::function<void()>& operation);
    // What an operation said, kept with the boxes in the order said: each
    // notice becomes a line of the report as a box's text does, one with a
    // cause the failure line of its cause.
    void Tell(const files::Outcome& outcome);
    // What the boxes and notices said, one line each: on standard output when
    // the command did what it was asked, else on standard error, each failure
    // of a file operation with its path and the system's reason, and after
    // them the reason for any box that only said a file could not be used.
    void Report(bool done);
    // The boxes of a trial run that did its work: they tell of changes that
    // were not made.
    void Forget() { messages_.clear(); }
    // A line of the command's own on standard error.
    void Complain(std::string_view text);

private:
    void Message(std::string_view text) override { messages_.push_back({std::string(text)}); }
    // The kept cause that a box names, if there is one.
    const files::FailureCause* CauseOf(std::string_view message) const;
    // The kept cause not yet reported that is `cause`, if there is one.
    const files::FailureCause* Kept(const files::FailureCause& cause) const;

    CommandContext& context_;
    platform::HeadlessConsole console_;
    platform::NoKeys keys_;
    platform::NoCommandShell shell_;
    screen::Toolkit toolkit_;
    Program program_;
    std::vector<files::Notice> messages_;  // the boxes' texts, and the notices told
    std::size_t causesReported_ = 0;  // the kept causes already on standard error
};

}  // namespace af::frame
