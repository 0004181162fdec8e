// One command for scripts, run without the screen: the file conventions over
// the context's files, what the board's operations said, and the failures
// the run met, which become the command's report.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "board/file_services.h"
#include "files/file_conventions.h"
#include "files/outcome.h"
#include "platform/environment.h"
#include "platform/locale_text.h"
#include "platform/stop_signals.h"

namespace af::cli {

// Exit codes of the commands.
inline constexpr int kCommandDone = 0;
inline constexpr int kCommandNotDone = 1;
inline constexpr int kCommandBadArguments = 2;
// Another copy held the board lock all the time the command waited for it.
inline constexpr int kCommandBusy = 75;
// Ended by signal N before its change was made or complete: 128 + N.
inline constexpr int kCommandSignalled = 128;

// No signal ever arrives: for runs that are never asked to stop.
class NoStopSignals final : public platform::StopSignals {
public:
    int Arrived() const override { return 0; }
};
inline const NoStopSignals kNoStopSignals;

// Where a command runs and writes.
struct CommandContext {
    board::FileServices& fs;
    const platform::Environment& env;
    std::string workDir;  // the current directory, for the paths of error lines
    std::ostream& out;
    std::ostream& err;
    // The command's name and its arguments as given (each quoted), for a
    // refusal of what was asked; empty outside a command.
    std::string command = {};
    std::string quotedArguments = {};
    // Asked at the safe points of a run: a signal ends it there.
    const platform::StopSignals& stops = kNoStopSignals;
    // The system's error that lost standard output, where it is known (0: not known).
    std::function<int()> outputError = {};

    // The same command on other files, writing its results elsewhere: a trial run.
    CommandContext On(board::FileServices& files, std::ostream& results) const {
        return {files, env, workDir, results, err, command, quotedArguments, stops, outputError};
    }
};

class CommandSession : private files::FatalTeller {
public:
    explicit CommandSession(CommandContext& context)
        : context_(context), operation_(context.fs), files_(*this, context.fs) {}
    CommandSession(const CommandSession&) = delete;
    CommandSession& operator=(const CommandSession&) = delete;

    files::FileConventions& Files() { return files_; }
    const platform::Environment& Env() const { return context_.env; }
    std::ostream& Out() { return context_.out; }
    std::ostream& Err() { return context_.err; }
    // The character set that texts for the terminal are made in.
    const platform::OutputCharset& Charset() const { return charset_; }
    const std::string& WorkDir() const { return context_.workDir; }
    // The signal that asked the run to end, 0 while none has.
    int StopSignal() const { return context_.stops.Arrived(); }

    // Runs the operation; false when a fatal error ended it (its cause is
    // kept for the report).
    bool Run(const std::function<void()>& operation);
    // What an operation said, kept for the report in the order said.
    void Tell(const files::Outcome& outcome);
    // What the operations said, one line each: on standard output when the
    // command did what it was asked, else on standard error, a notice of a
    // failed file operation as its path and the system's reason; and after
    // them every other failure the run met since the last report, with its
    // cause.
    void Report(bool done);
    // The notices of a trial run that did its work: they tell of changes
    // that were not made.
    void Forget() { notices_.clear(); }
    // A line of the command's own on standard error.
    void Complain(std::string_view text);
    // True when the board's area files, or one of them, are in the current
    // directory (under any case of name); else says on standard error that
    // `command` finds no board there (`newBoardHint`: and how to make one).
    bool BoardHere(std::string_view command, bool newBoardHint = false);
    // Says that `command` finds no board in the current directory.
    void SayNoBoardHere(std::string_view command, bool newBoardHint = false);

private:
    // A notice, and whether it refuses what was asked (an outcome that
    // ended out of range): that one names the command and what was given.
    struct Told {
        files::Notice notice;
        bool ofArguments = false;
    };

    // A fatal error's cause is kept with the run's failures already.
    void TellFatal(std::string_view) override {}
    // `cause` among the failures not yet reported, if it is there.
    const files::FailureCause* Kept(const files::FailureCause& cause) const;

    CommandContext& context_;
    // A command is one operation: each directory is listed once in it.
    board::FileServices::Operation operation_;
    files::FileConventions files_;
    const platform::OutputCharset charset_;
    std::vector<Told> notices_;
    std::size_t causesReported_ = 0;  // the kept causes already on standard error
};

}  // namespace af::cli
