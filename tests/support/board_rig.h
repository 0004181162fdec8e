// The board rig, which every test fixture and fuzz target that drives the
// program stands on: the in-memory console, the keys, the toolkit, the disk
// the board's files are on, the fault-injecting wrapper over it, the file
// services, the fatal box and the file conventions; the program rig adds the
// whole program. The fixtures over it are in tests/unit: toolkit_fixture.h
// (the screen), maint_test_support.h (a board per test, the dialogs) and
// config_test_fixture.h (the program's start-up, locks seen by others).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "area/notice_boxes.h"
#include "board/file_services.h"
#include "board_directory.h"
#include "byte_files.h"
#include "faulty_file_system.h"
#include "files/file_conventions.h"
#include "frame/program.h"
#include "map_environment.h"
#include "memory_console.h"
#include "platform/environment.h"
#include "platform/posix_file_system.h"
#include "platform/shell.h"
#include "recording_shell.h"
#include "screen/toolkit.h"
#include "simulated_file_system.h"

namespace af::testing {

// Where the board's files are, the rig's `Disk`: in memory
// (SimulatedFileSystem), on the real disk named relative to the current
// directory (platform::PosixFileSystem), or on the real disk in a board
// directory of the rig's own, current while it lives (OwnBoardDirectory).
struct OwnBoardDirectory;

template <class Disk>
struct BoardDisk;

// On the simulated disk a file a test writes is always a new one, as on the
// real disk: the old one may share its data with another name (a backup
// linked to it by an interrupted rebuild), which must keep its bytes. The
// test writes between the program's steps, so the disk starts a new run on
// what it holds with the file in place, everything durable.
template <>
struct BoardDisk<SimulatedFileSystem> {
    void WriteBoardFile(const std::string& name, const Bytes& bytes) {
        RemoveBoardFile(name);
        DiskState state = disk.CurrentState();
        state.files[name] = DiskFile{bytes};
        disk.Restart(state);
    }
    void RemoveBoardFile(const std::string& name) {
        DiskState state = disk.CurrentState();
        state.files.erase(name);
        for (auto& names : state.hardLinks) std::erase(names, name);
        std::erase_if(state.hardLinks, [](const auto& names) { return names.size() < 2; });
        disk.Restart(state);
    }
    void WriteIndex(const std::string& name, const std::vector<std::uint16_t>& entries) {
        WriteBoardFile(name, IndexBytes(entries));
    }
    // A missing index has no entries.
    std::vector<std::uint16_t> ReadIndex(const std::string& name) const {
        return disk.Exists(name) ? IndexEntries(disk.ReadFile(name)) : std::vector<std::uint16_t>{};
    }
    std::size_t SizeOf(const std::string& name) const { return disk.ReadFile(name).size(); }
    SimulatedFileSystem disk;
};

template <>
struct BoardDisk<platform::PosixFileSystem> {
    void WriteBoardFile(const std::string& name, const Bytes& bytes) { WriteBytes(name, bytes); }
    platform::PosixFileSystem disk;
};

// The directory is made before the disk and removed after it.
template <>
struct BoardDisk<OwnBoardDirectory> {
    void WriteBoardFile(const std::string& name, const Bytes& bytes) { WriteBytes(name, bytes); }
    BoardDirectory board{"areaforge-board"};
    platform::PosixFileSystem disk;
};

// The console and the keys are bases, so that they are made first: a
// keyboard that looks at the screen needs the console, and the toolkit both.
namespace rig {

// The console is an allocation of its own, so that the address sanitizer
// sees a copy that runs past the grid (and past the console's fields).
struct ConsoleBase {
    explicit ConsoleBase(bool colour) : ownConsole(std::make_unique<MemoryConsole>(colour)), console(*ownConsole) {}
    std::unique_ptr<MemoryConsole> ownConsole;
    MemoryConsole& console;
};

// `keys` is what the toolkit reads. A keyboard that looks at the screen
// before each key hands on the keys of the script `script`; without one
// both names are the script.
template <class Keyboard>
struct KeysBase {
    explicit KeysBase(MemoryConsole& console) : keys(script, console) {}
    ScriptedKeys script;
    Keyboard keys;
};

template <>
struct KeysBase<ScriptedKeys> {
    explicit KeysBase(MemoryConsole&) {}
    ScriptedKeys keys;
    ScriptedKeys& script = keys;
};

}  // namespace rig

// Everything the file layer and the screen run on. The disk is seen through
// the fault-injecting wrapper, which unarmed changes nothing but counts
// every operation.
template <class Disk = platform::PosixFileSystem, class Keyboard = ScriptedKeys>
struct BoardRig : rig::ConsoleBase, rig::KeysBase<Keyboard>, BoardDisk<Disk> {
    explicit BoardRig(bool colour = true) : rig::ConsoleBase(colour), rig::KeysBase<Keyboard>(console) {}

    screen::Toolkit tk{console, this->keys};
    FaultyFileSystem faults{this->disk};
    board::FileServices fs{faults};
    area::FatalBox fatalBox{tk};
    files::FileConventions files{fatalBox, fs};
};

// The board rig with the whole program on it, its environment and its shell.
template <class Disk = platform::PosixFileSystem, class Keyboard = ScriptedKeys>
struct BasicProgramRig : BoardRig<Disk, Keyboard> {
    using BoardRig<Disk, Keyboard>::BoardRig;

    // Both configuration variables name the directory.
    void ConfigIn(const std::string& directory) {
        env.values["AREAFORGE_SOURCE"] = directory;
        env.values["AREAFORGE_BOARD"] = directory;
    }

    MapEnvironment env;
    RecordingShell shell;
    frame::Program program{this->tk, this->fs, env, shell};
};

using ProgramRig = BasicProgramRig<>;

}  // namespace af::testing
