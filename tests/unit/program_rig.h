// A whole program on the in-memory console, in a fresh temporary directory.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "faulty_file_system.h"
#include "board_writer.h"
#include "frame/program.h"
#include "platform/posix_file_system.h"
#include "platform/memory_console.h"

namespace af::testing {

// Runs each test in a directory of its own, removed afterwards.
class TempDirectory {
public:
    TempDirectory() {
        // mkdtemp writes the generated name over the six X's, so the pattern has to be a writable
        // array.
        char pattern[] = "/tmp/areaforge-test-XXXXXX";
        path_ = ::mkdtemp(pattern);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~TempDirectory() {
        // The directory is left before it is removed, and the error_code overloads keep a failed
        // clean-up from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    std::filesystem::path previous_;
};

// A program whose start-up finds both configuration files in its directory.
struct ProgramRig {
    explicit ProgramRig(bool colour = true) : console(colour) {
        env.values["AREAFORGE_SOURCE"] = dir.Path();
        env.values["AREAFORGE_BOARD"] = dir.Path();
        WriteSource();
        board::WriteFileBytes("BOARD.CFG", board::BoardConfigBytes(512));
    }

    // Writes the whole of SOURCE.CFG again from groupNames and areas, so a test that changes areas
    // directly has to call this afterwards. The relative name lands in dir, the current directory
    // by then.
    void WriteSource() {
        board::SourceConfigImage image;
        image.blocks.push_back(board::GroupNameBlock(board::GroupNameFields(groupNames)));
        image.areas = areas;
        board::WriteFileBytes("SOURCE.CFG", image.Bytes());
    }
    // The index must be from 0 to 25.
    void SetGroupName(int index, const std::string& name) {
        groupNames[static_cast<std::size_t>(index)] = name;
        WriteSource();
    }

    // Declared first, so the current directory is already the temporary one while the later
    // members are built, and it is removed only after they are destroyed.
    TempDirectory dir;
    std::array<std::string, 26> groupNames;
    std::vector<board::AreaDef> areas;
    platform::MemoryConsole console;
    platform::ScriptedKeys keys;
    screen::Toolkit tk{console, keys};
    platform::PosixFileSystem disk;
    // Sits between fs and the real disk, so a test can make file operations fail.
    af::testing::FaultyFileSystem faults{disk};
    platform::FileServices fs{faults};
    platform::MapEnvironment env;
    platform::RecordingShell shell;
    frame::Program program{tk, fs, env, shell};

    std::string Text(int col, int row, int count) const { return console.TextAt(col, row, count); }
    std::uint8_t Attr(int col, int row) const { return console.AttrAt(col, row); }
};

}  // namespace af::testing
