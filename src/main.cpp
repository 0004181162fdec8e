// AreaForge: with arguments, runs the command they name, without the
// screen; without, picks the terminal backend, builds the toolkit and the
// program, runs it and returns 0 (the program's exit code is always 0).
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "board/file_services.h"
#include "command_line_texts.h"
#include "files/failure_causes.h"
#include "cli/command_line.h"
#include "frame/program.h"
#include "frame/run_program.h"
#include "platform/descriptor_output.h"
#include "platform/directories.h"
#include "platform/environment.h"
#include "platform/locale_text.h"
#include "platform/posix_file_system.h"
#include "platform/stop_signals.h"
#include "platform/terminal/ncurses_terminal.h"
#include "platform/terminal/terminal_shell.h"
#include "screen/toolkit.h"
#include "terminal_texts.h"

namespace {

namespace texts = af::command_line;
namespace terminal = af::platform::terminal;

void Print(std::FILE* stream, const std::string& text) {
    std::fputs(text.c_str(), stream);
    std::fflush(stream);
}

// A command ends at its next safe point when a signal asks it to, and a
// closed pipe is a write that fails, told as such, instead of a signal that
// kills a command whose change is made.
int CommandLine(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const af::platform::ProcessStopSignals stops;
    stops.Install();
    std::signal(SIGPIPE, SIG_IGN);
    af::platform::DescriptorOutput outputBuffer(STDOUT_FILENO, stops);
    std::ostream out(&outputBuffer);
    af::platform::PosixFileSystem disk;
    af::board::FileServices fs(disk);
    fs.SetBoardLockWaitEnd([&] { return stops.Arrived() != 0; });
    af::platform::ProcessEnvironment env;
    af::cli::CommandContext context{.fs = fs,
                                    .env = env,
                                    .workDir = af::platform::CurrentDirectory().value_or(""),
                                    .out = out,
                                    .err = std::cerr,
                                    .stops = stops,
                                    .outputError = [&] { return outputBuffer.Error(); }};
    return af::cli::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc), context, AREAFORGE_VERSION);
}

std::string RefusalText(const terminal::TerminalUnavailable& refusal) {
    using Reason = terminal::TerminalUnavailable::Reason;
    switch (refusal.reason) {
        case Reason::kTypeUnset: return texts::UnsetTerminal();
        case Reason::kCannotPlaceCursor: return texts::CursorlessTerminal();
        case Reason::kNoDatabase: return texts::NoTerminfoDatabase();
        case Reason::kCannotSetUp: {
            std::string text = texts::TerminalSetUpRefused();
            if (refusal.error != 0) text += ": " + af::files::ForTerminal(std::strerror(refusal.error));
            return text + ".\n";
        }
        case Reason::kTypeUnknown: break;
    }
    return texts::UnknownTerminal();
}

// What is left to tell once the terminal is handed back: the work a signal
// stopped, and the failures the run met.
struct RunOutcome {
    std::string report;
    std::vector<af::files::FailureCause> causes;
};

RunOutcome Run() {
    RunOutcome outcome;
    terminal::NcursesTerminal term(af::terminal_texts::TooSmallNotice);
    try {
        af::screen::Toolkit tk(term, term);
        af::platform::PosixFileSystem disk;
        af::board::FileServices fs(disk);
        af::platform::ProcessEnvironment env;
        terminal::TerminalShell shell(term);
        af::frame::Program program(tk, fs, env, shell);
        try {
            outcome.report = af::frame::RunProgram(program);
        } catch (const terminal::Hangup&) {
            // Hung up: the terminal goes back as it stands.
        }
        outcome.causes = program.files.Causes().All();
    } catch (const terminal::Hangup&) {
    }
    return outcome;
}

// Below the closing screen's emblem (rows 0 to 6), where the cursor stands
// on row 5.
void Tell(const RunOutcome& outcome) {
    if (outcome.report.empty() && outcome.causes.empty()) return;
    std::string text = "\n\n";
    if (!outcome.report.empty())
        text += texts::ReportPrefix() + af::platform::OutputCharset().FromCp437(outcome.report) + "\n";
    const std::string directory = af::platform::CurrentDirectory().value_or("");
    for (const af::files::FailureCause& cause : outcome.causes) text += af::files::FailureLine(cause, directory);
    Print(stderr, text);
}

}  // namespace

int main(int argc, char** argv) {
    // A limit on the size of files is a write failure like any other (EFBIG),
    // told with its cause, never a kill in the middle of a file's protocol.
    std::signal(SIGXFSZ, SIG_IGN);
    // Every text for people goes out in the locale's character set.
    af::platform::AdoptEnvironmentCharset();
    if (argc > 1) return CommandLine(argc, argv);
    if (!terminal::StdIoIsTerminal()) {
        Print(stderr, texts::NoTerminal());
        return 0;
    }
    try {
        Tell(Run());
    } catch (const terminal::TerminalUnavailable& e) {
        Print(stderr, RefusalText(e));
    } catch (const std::exception& e) {
        // The terminal has been handed back by now.
        Print(stderr, texts::InternalError() + af::files::ForTerminal(e.what()) + "\n");
    }
    return 0;
}
