// What the area tests share: a board per test (on the simulated disk, or
// in a board directory on the real one, file names relative to it), the
// toolkit on the in-memory console, and the file conventions over the disk.
#pragma once

#include <gtest/gtest.h>

#include "area/notice_boxes.h"
#include "board/file_services.h"
#include "board/record_files.h"
#include "board_disk.h"
#include "byte_files.h"
#include "faulty_file_system.h"
#include "files/file_conventions.h"
#include "memory_console.h"
#include "screen/toolkit.h"
#include "screen_cells.h"
#include "tones.h"

namespace af::testing {

template <class Disk>
class BasicAreaTest : public ::testing::Test, protected BoardDisk<Disk> {
protected:
    void SetUp() override { tk.ScreenInit(); }

    testing::MemoryConsole console;
    testing::ScriptedKeys keys;
    screen::Toolkit tk{console, keys};
    FaultyFileSystem faults{this->disk};
    board::FileServices fs{faults};
    area::FatalBox fatalBox{tk};
    files::FileConventions files{fatalBox, fs};
};

using SimulatedAreaTest = BasicAreaTest<SimulatedFileSystem>;

}  // namespace af::testing
