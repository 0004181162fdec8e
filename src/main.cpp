// AreaForge: with arguments, runs the command they name, without the
// screen; without, picks the terminal backend, builds the toolkit and the
// program, runs it and returns 0 (the program's exit code is always 0).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "command_line_texts.h"
#include "frame/command_line.h"
#include "frame/program.h"
#include "frame/run_program.h"
#include "platform/environment.h"
#include "platform/file_services.h"
#include "platform/posix_file_system.h"
#include "platform/terminal/ncurses_terminal.h"
#include "platform/terminal/terminal_shell.h"
#include "screen/toolkit.h"

namespace {

namespace texts = af::command_line;
namespace terminal = af::platform::terminal;

void Print(std::FILE* stream, const std::string& text) {
    std::fputs(text.c_str(), stream);
    std::fflush(stream);
}

// The directory the commands work in, for the paths of their error lines.
std::string WorkingDirectory() {
    std::string path(4096, '\0');
    while (::getcwd(path.data(), path.size()) == nullptr) {
        if (errno != ERANGE) return ".";
        path.resize(path.size() * 2);
    }
    path.resize(path.find('\0'));
    return path;
}

int CommandLine(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    af::platform::PosixFileSystem disk;
    af::platform::FileServices fs(disk);
    af::platform::ProcessEnvironment env;
    af::frame::CommandContext context{fs, env, WorkingDirectory(), std::cout, std::cerr};
    const int code = af::frame::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc), context,
                                               AREAFORGE_VERSION);
    std::cout.flush();
    // Output that could not be written (a full disk, a closed pipe) is a failure too.
    return std::cout.good() ? code : af::frame::kCommandNotDone;
}

void Run() {
    terminal::NcursesTerminal term;
    try {
        af::screen::Toolkit tk(term, term);
        af::platform::PosixFileSystem disk;
        af::platform::FileServices fs(disk);
        af::platform::ProcessEnvironment env;
        terminal::TerminalShell shell(term);
        af::frame::Program program(tk, fs, env, shell);
        af::frame::RunProgram(program);
    } catch (const terminal::Hangup&) {
        // Hung up or told to end: the terminal goes back as it stands.
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) return CommandLine(argc, argv);
    if (!terminal::StdIoIsTerminal()) {
        Print(stderr, texts::NoTerminal());
        return 0;
    }
    try {
        Run();
    } catch (const terminal::TerminalUnavailable&) {
        Print(stderr, texts::UnknownTerminal());
    } catch (const std::exception& e) {
        // The terminal has been handed back by now.
        Print(stderr, texts::InternalError() + e.what() + "\n");
    }
    return 0;
}
