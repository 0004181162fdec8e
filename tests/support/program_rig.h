// The program rig: every part the program runs on, on the in-memory console
// and the real file system, declared once for every test and fuzz target
// that drives the program. Files are named as the program names them,
// relative to the current directory (see board_directory.h).
#pragma once

#include <string>

#include "board/file_services.h"
#include "faulty_file_system.h"
#include "frame/program.h"
#include "map_environment.h"
#include "memory_console.h"
#include "platform/environment.h"
#include "platform/posix_file_system.h"
#include "platform/shell.h"
#include "recording_shell.h"
#include "screen/toolkit.h"

namespace af::testing {

// The console and the keys are bases, so that they are made first: a
// keyboard that looks at the screen needs the console, and the toolkit both.
namespace rig {

struct Screen {
    explicit Screen(bool colour) : console(colour) {}
    testing::MemoryConsole console;
};

// `keys` is what the toolkit reads. A keyboard that looks at the screen
// before each key hands on the keys of the script `scripted`.
template <class Keyboard>
struct Keys {
    explicit Keys(testing::MemoryConsole& console) : keys(scripted, console) {}
    testing::ScriptedKeys scripted;
    Keyboard keys;
};

template <>
struct Keys<testing::ScriptedKeys> {
    explicit Keys(testing::MemoryConsole&) {}
    testing::ScriptedKeys keys;
};

}  // namespace rig

// `Disk`: the file system underneath, the real one unless told (the
// simulated one of simulated_file_system.h holds its files in memory).
template <class Keyboard = testing::ScriptedKeys, class Disk = platform::PosixFileSystem>
struct BasicProgramRig : rig::Screen, rig::Keys<Keyboard> {
    explicit BasicProgramRig(bool colour = true) : rig::Screen(colour), rig::Keys<Keyboard>(console) {}

    // Both configuration variables name the directory.
    void ConfigIn(const std::string& directory) {
        env.values["AREAFORGE_SOURCE"] = directory;
        env.values["AREAFORGE_BOARD"] = directory;
    }

    screen::Toolkit tk{console, this->keys};
    // The disk, through the fault-injecting wrapper (unarmed it changes
    // nothing but counts every operation).
    Disk disk;
    FaultyFileSystem faults{disk};
    board::FileServices fs{faults};
    testing::MapEnvironment env;
    testing::RecordingShell shell;
    frame::Program program{tk, fs, env, shell};
};

using ProgramRig = BasicProgramRig<>;

}  // namespace af::testing
