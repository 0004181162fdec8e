// The commands for scripts, each on a session without the screen. Each
// returns the exit code: kCommandDone, kCommandNotDone or
// kCommandBadArguments (the board check has codes of its own).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_session.h"

namespace af::cli {

int ListCommand(CommandSession& session, bool json);

// Exit codes of the board check.
inline constexpr int kBoardWhole = 0;
inline constexpr int kBoardNotWhole = 1;
inline constexpr int kBoardUnreadable = 2;  // also: no board here
struct CheckOptions {
    bool json = false;    // one JSON object a finding, and nothing else
    bool repair = false;  // repairs what can be proven, then lists what is left
    bool dryRun = false;  // of a repair: says what it would do, changes nothing
};
int CheckCommand(CommandSession& session, const CheckOptions& options);

struct CreateOptions {
    std::uint8_t group = 1;  // 1..26 for A..Z
    bool comment = false;
    bool skipExisting = false;
    bool dryRun = false;
    bool newBoard = false;  // where there is no board, make one
};
// A dry run works on a scratch view of the files, so it needs the context.
int CreateCommand(CommandContext& context, const CreateOptions& options);

// Positions and counts as typed: any number, checked against the dialogs' limits.
int InsertCommand(CommandSession& session, std::uint64_t position, std::uint64_t count);
int RemoveCommand(CommandSession& session, std::uint64_t position, std::uint64_t count);
int UndoCommand(CommandSession& session, bool force);

// Every field of the areas at `positions` (ascending, each once; all of
// them when empty), as text or one JSON object a line.
int ShowCommand(CommandSession& session, const std::vector<std::uint32_t>& positions, bool json);

// One FIELD=VALUE of set: the field's number and the value as typed.
struct FieldSetting {
    std::uint8_t field = 0;
    std::string value;
};
// The fields set on the areas at `positions` (ascending, each once), all or
// none; `dryRun`: said, not written.
int SetCommand(CommandSession& session, const std::vector<std::uint32_t>& positions,
               const std::vector<FieldSetting>& settings, bool dryRun);

}  // namespace af::cli
