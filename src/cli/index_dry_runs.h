// The dry runs of insert, remove and undo: the very command on a scratch
// view of the board's files, which opens and locks what the real run does
// and so stops where it would, then what its change would do, position by
// position, on standard output. Each returns the exit code the real run
// would have.
#pragma once

#include <cstdint>

#include "cli/command_session.h"

namespace af::cli {

int InsertDryRun(CommandContext& context, std::uint64_t position, std::uint64_t count);
int RemoveDryRun(CommandContext& context, std::uint64_t position, std::uint64_t count);
int UndoDryRun(CommandContext& context, bool force);

}  // namespace af::cli
