// A fresh board for one end-to-end test: a temporary directory holding the
// two configuration files (written by the board writer, or by makeboard)
// and a working directory for the program, with the area files it keeps
// there read and written byte for byte.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "board_writer.h"
#include "byte_files.h"
#include "pty_harness.h"

namespace af::e2e {

// The arguments of a makeboard run (after its directory).
struct Makeboard {
    std::vector<std::string> args;
};

class BoardFixture {
public:
    // Group names A..Z; empty ones stay empty.
    explicit BoardFixture(const std::array<std::string, 26>& groupNames = DefaultGroups());
    // A source configuration laid out by the test.
    explicit BoardFixture(const board_writer::SourceConfigImage& source);
    // A board written by makeboard; its AREAS.DAT, AREAS.IDX and AREAFORG.SET, if any, go
    // to the working directory, where the program looks for them.
    explicit BoardFixture(const Makeboard& makeboard);
    ~BoardFixture();
    BoardFixture(const BoardFixture&) = delete;
    BoardFixture& operator=(const BoardFixture&) = delete;

    static std::array<std::string, 26> DefaultGroups();

    const std::string& Root() const { return root_; }
    const std::string& WorkDir() const { return work_; }
    // AREAFORGE_SOURCE and AREAFORGE_BOARD pointing at the configuration.
    std::map<std::string, std::string> Env() const;
    // Options for a run in the working directory with the board's environment.
    RunOptions Options() const;

    // AREAS.DAT and AREAS.IDX as makeboard writes them, into the working
    // directory (its configuration files are not used).
    void TakeAreaFilesFrom(const Makeboard& makeboard) const;

    // Files of the working directory.
    void WriteWorkFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    std::vector<std::uint8_t> ReadWorkFile(const std::string& name) const;
    bool WorkFileExists(const std::string& name) const;

private:
    void MakeDirectories();

    std::string root_, config_, work_;
};

using testing::IndexBytes;
using testing::IndexEntries;

// A 224-byte record of zeros but for its name and path (length-prefixed
// strings), type and group.
std::vector<std::uint8_t> Record(const std::string& name, const std::string& path, std::uint8_t type = 0,
                                 std::uint16_t group = 0);
// The board's area files as they stand in its working directory (missing ones left out).
std::map<std::string, std::vector<std::uint8_t>> AreaFiles(const BoardFixture& board);
// A command run without a terminal in the board's working directory, with its environment.
PlainRun RunIn(const BoardFixture& board, const std::vector<std::string>& args);

}  // namespace af::e2e
