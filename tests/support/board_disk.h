// Where a test's board files are: on the simulated disk, held in memory, or
// on the real one in a board directory of the test's own. Fixtures take the
// disk type and derive from BoardDisk<Disk>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "board_directory.h"
#include "byte_files.h"
#include "platform/posix_file_system.h"
#include "simulated_file_system.h"

namespace af::testing {

// Where the board's files are: `disk`, and for the real one a directory of
// the test's own, current while the test runs.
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
    BoardDirectory board{"areaforge-board"};
    platform::PosixFileSystem disk;
};

}  // namespace af::testing
