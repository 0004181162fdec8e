// The program's arguments: --help, --version, or one of the commands for
// scripts with its options.
#pragma once

#include <string>
#include <vector>

#include "cli/command_session.h"

namespace af::cli {

// Runs what the arguments ask for (at least one) and returns the exit code.
// The version is the one the program was built as.
int RunCommandLine(const std::vector<std::string>& args, CommandContext& context, const std::string& version);

}  // namespace af::cli
