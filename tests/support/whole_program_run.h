// One whole run of the program, from start-up to the closing screen, on the
// in-memory console, in the current directory of the real disk or in the
// one directory of the simulated one: the board's files lie there and both
// configuration variables name it. Every message box is answered
// with a blank; other keys come from a script, then Esc until the program
// ends. A program that still wants keys after that has hung.
#pragma once

#include <cerrno>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "board_rig.h"
#include "files/board_change.h"
#include "files/file_conventions.h"
#include "forwarding_keys.h"
#include "cli/command_line.h"
#include "frame/run_program.h"
#include "frame/screen_frame.h"
#include "maint/maint_texts.h"
#include "screen_cells.h"
#include "simulated_file_system.h"

namespace af::testing {

// A box that tells of trouble: a failure, or a file a path cannot use.
inline bool IsTroubleBox(const std::string& box) {
    namespace t = maint::texts;
    if (box.rfind("Error", 0) == 0 || box.rfind(t::CreationStopped(), 0) == 0) return true;
    if (box == files::BoardBusyText() || box == files::BoardLockFailedText()) return true;
    for (const std::string& notice : {t::CannotOpenExisting(), t::IndexMissing(), t::SourceChanged(), t::IndexChanged(),
                                       t::AreaFileBeyondLimit(), t::AreaIndexBeyondLimit()})
        if (box.size() > notice.size() && box.compare(box.size() - notice.size(), notice.size(), notice) == 0 &&
            box[box.size() - notice.size() - 1] == ' ')
            return true;
    return false;
}

// One wait for a key: the message box on the screen then, if there was one.
struct KeyWait {
    bool box = false;
    std::string boxText;  // the box's text line, as shown
};

// A blank for each box, else the script's keys, then Esc; records what the
// screen showed each time a key was asked for.
class DrivingKeys final : public af::testing::ForwardingKeys {
public:
    static constexpr int kMostEscapes = 64;

    DrivingKeys(testing::ScriptedKeys& script, const testing::MemoryConsole& console)
        : ForwardingKeys(script), console_(console) {}

    platform::BiosKey ReadKey() override {
        waits.push_back(Look());
        if (waits.back().box && answerBoxes) {
            // After a failure the script's plan no longer holds: the rest
            // of it could reach the wrong screen, so the run is left by Esc.
            if (dropScriptAt && dropScriptAt(waits.back().boxText)) {
                while (!script_.Empty()) script_.ReadKey();
                dropScriptAt = nullptr;
            }
            return {' ', 57};
        }
        if (script_.Empty()) {
            if (++escapes_ > kMostEscapes) throw testing::ScriptExhausted();
            return {27, 1};
        }
        return NextScriptedKey();
    }

    std::vector<KeyWait> waits;
    // False: boxes take the script's keys like every other wait.
    bool answerBoxes = true;
    // When set: a box for which it answers true ends the script.
    std::function<bool(const std::string& box)> dropScriptAt;

private:
    // A message box stands centred on rows 10 to 12 in black on grey.
    KeyWait Look() const {
        const ScreenCells screen(console_);
        KeyWait w;
        w.box = screen.Char(40, 10) == 0xCD && screen.Attr(40, 10) == 0x70 && screen.Attr(40, 11) == 0x70;
        if (w.box) {
            int left = 40, right = 40;
            while (left > 0 && screen.Attr(left - 1, 11) == 0x70 && screen.Char(left - 1, 11) != 0xBA) --left;
            while (right < 79 && screen.Attr(right + 1, 11) == 0x70 && screen.Char(right + 1, 11) != 0xBA) ++right;
            std::string text = screen.Text(left, 11, right - left + 1);
            const auto first = text.find_first_not_of(' ');
            const auto last = text.find_last_not_of(' ');
            w.boxText = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
        }
        return w;
    }

    const testing::MemoryConsole& console_;
    int escapes_ = 0;
};

// What one whole run is given: the keys of the interactive program, or a
// command line for scripts, run instead of the screen.
struct Script {
    std::function<void(testing::ScriptedKeys&)> keys;
    // `areaforge COMMAND ...` (the program's name left out); empty: the screen.
    std::vector<std::string> command;
    // The file system cannot swap two names in one step (EINVAL), as many cannot.
    bool noExchange = false;

    Script() = default;
    template <class Keys>
        requires std::invocable<Keys&, testing::ScriptedKeys&>
    Script(Keys typed) : keys(std::move(typed)) {}
};

struct RunResult {
    bool returned = false;   // RunProgram came back, as it must
    std::string escaped;     // what came out of it instead
    bool hung = false;       // it still wanted keys after every Esc
    std::vector<KeyWait> waits;
    platform::CellGrid screen{};
    std::size_t savedDepth = 0;
    long operations = 0;
    int exitCode = 0;  // of a command

    std::vector<std::string> Boxes() const {
        std::vector<std::string> b;
        for (const KeyWait& w : waits)
            if (w.box) b.push_back(w.boxText);
        return b;
    }
};

// Everything one run of the program needs, made afresh for each run: the
// program rig on `Disk`, reading the script `scripted` through the driving
// keys, with the board in `directory` (by default the current one).
template <class Disk>
struct BasicWholeProgram : BasicProgramRig<Disk, DrivingKeys> {
    explicit BasicWholeProgram(const std::string& directory = std::filesystem::current_path().string()) {
        this->ConfigIn(directory);
    }

    // Runs the program with the keys of `given`, then Esc; or its command.
    RunResult Run(const Script& given) {
        if (given.noExchange) {
            this->faults.denies = [denies = this->faults.denies](const FileOperation& o) {
                return o.op == FileOp::kExchange ? EINVAL : denies ? denies(o) : 0;
            };
        }
        if (!given.command.empty()) return RunCommand(given.command);
        if (given.keys) given.keys(this->script);
        RunResult r;
        try {
            frame::RunProgram(this->program);
            r.returned = true;
        } catch (const testing::ScriptExhausted&) {
            r.hung = true;
            r.escaped = "the program still waited for keys";
        } catch (const files::FatalExit& e) {
            r.escaped = std::string("FatalExit: ") + e.what();
        } catch (const std::exception& e) {
            r.escaped = e.what();
        }
        r.waits = this->keys.waits;
        r.screen = this->console.Cells();
        r.savedDepth = this->tk.SavedDepth();
        r.operations = this->faults.operations;
        return r;
    }

private:
    // Each line the command printed stands for a box: on standard output as
    // it is, on standard error without the program's name, and a file's
    // failure ("Cannot ...") as the fatal box that tells of it.
    RunResult RunCommand(const std::vector<std::string>& args) {
        std::ostringstream out, err;
        cli::CommandContext context{this->fs, this->env, ".", out, err};
        RunResult r;
        try {
            r.exitCode = cli::RunCommandLine(args, context, "test");
            r.returned = true;
        } catch (const std::exception& e) {
            r.escaped = e.what();
        }
        const auto lines = [&](const std::string& text, bool error) {
            std::istringstream in(text);
            for (std::string line; std::getline(in, line);) {
                if (error && line.rfind("areaforge: ", 0) == 0) line.erase(0, 11);
                if (error && line.rfind("Cannot ", 0) == 0) line = "Error: " + line;
                r.waits.push_back({true, line});
            }
        };
        lines(out.str(), false);
        lines(err.str(), true);
        r.operations = this->faults.operations;
        return r;
    }
};

using WholeProgram = BasicWholeProgram<platform::PosixFileSystem>;

// A whole program on the simulated disk, which holds `board`; its files
// stand in the one directory, which both configuration variables name.
struct SimulatedBoardProgram : BasicWholeProgram<SimulatedFileSystem> {
    explicit SimulatedBoardProgram(const DiskState& board) : BasicWholeProgram(".") { disk.Restart(board); }
};

// The closing screen that a run ending in the given way leaves.
inline platform::CellGrid ClosingScreen(frame::RunEnd end) {
    BoardRig<SimulatedFileSystem> rig;
    rig.tk.ScreenInit();
    frame::Shutdown(rig.tk, end);
    return rig.console.Cells();
}

}  // namespace af::testing
