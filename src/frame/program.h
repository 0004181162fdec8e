// The program-wide state: the menu, the start-up values with the
// GlobalRecord and the activity indicator, with the services the
// program works through. One instance, passed by reference.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "area/notice_boxes.h"
#include "board/record_files.h"
#include "files/file_conventions.h"
#include "maint/startup_values.h"
#include "platform/environment.h"
#include "platform/shell.h"
#include "screen/key_codes.h"
#include "screen/spinner.h"
#include "screen/toolkit.h"

namespace af::frame {

struct Program {
    Program(screen::Toolkit& toolkit, board::FileServices& fileServices, const platform::Environment& environment,
            platform::Shell& commandShell)
        : tk(toolkit), fatalBox(toolkit), fs(fileServices), files(fatalBox, fileServices), env(environment),
          shell(commandShell) {}

    screen::Toolkit& tk;
    area::FatalBox fatalBox;
    board::FileServices& fs;
    files::FileConventions files;
    const platform::Environment& env;
    platform::Shell& shell;

    // Menu state.
    std::uint8_t menuItem = 1;
    screen::ExitCode lastKey = screen::kExitNone;
    std::uint8_t selectedGroup = 1;  // 1..26 for A..Z
    std::uint8_t nameSource = 0;     // 0: first name text, 1: second

    // What start-up read: the configurations' values and the GlobalRecord.
    maint::StartupValues startup;
    screen::Spinner spinner;
};

}  // namespace af::frame
