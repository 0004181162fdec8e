// What the area tests share: a board directory per test (file names are
// relative to it), the toolkit on the in-memory console, and the file
// conventions over the real file system.
#pragma once

#include <gtest/gtest.h>

#include "board_directory.h"
#include "byte_files.h"
#include "faulty_file_system.h"
#include "files/file_conventions.h"
#include "platform/file_services.h"
#include "platform/memory_console.h"
#include "platform/posix_file_system.h"
#include "platform/record_files.h"
#include "screen/toolkit.h"
#include "screen_cells.h"
#include "tones.h"

namespace af::testing {

class AreaTest : public ::testing::Test {
protected:
    void SetUp() override { tk.ScreenInit(); }

    BoardDirectory board{"areaforge-area"};
    platform::MemoryConsole console;
    platform::ScriptedKeys keys;
    screen::Toolkit tk{console, keys};
    platform::PosixFileSystem disk;
    FaultyFileSystem faults{disk};
    platform::FileServices fs{faults};
    files::FileConventions files{tk, fs};
};

}  // namespace af::testing
