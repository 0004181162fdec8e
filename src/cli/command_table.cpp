#include "cli/command_table.h"

#include <algorithm>

#include "cli/command_texts.h"
#include "cli/commands.h"
#include "cli/index_dry_runs.h"
#include "files/failure_causes.h"
#include "platform/ascii_case.h"

namespace af::cli {
namespace {

namespace ct = command_texts;

int RunList(const Invocation& in) {
    CommandSession session(in.Context());
    return ListCommand(session, in.Has("--json"));
}

int RunCheck(const Invocation& in) {
    CommandSession session(in.Context());
    CheckOptions options;
    options.json = in.Has("--json");
    options.repair = in.Has("--repair");
    options.dryRun = in.Has("--dry-run");
    if (options.json && options.repair) return in.Refuse(ct::JsonWithoutRepair());
    if (options.dryRun && !options.repair) return in.Refuse(ct::DryRunNeedsRepair());
    return CheckCommand(session, options);
}

int RunCreate(const Invocation& in) {
    const std::string& letter = in.Argument(0);
    if (letter.size() != 1 || !platform::IsAsciiLetter(letter[0]))
        return in.Refuse(ct::NotAGroupLetter() + " " + Quoted(letter));
    CreateOptions options;
    options.group = static_cast<std::uint8_t>(platform::UpperAscii(letter[0]) - 'A' + 1);
    options.comment = in.Has("--comment");
    options.skipExisting = in.Has("--skip-existing");
    options.dryRun = in.Has("--dry-run");
    options.newBoard = in.Has("--new-board");
    return CreateCommand(in.Context(), options);
}

// An insertion or a removal: a position and a count, each a number.
template <int (*Command)(CommandSession&, std::uint64_t, std::uint64_t),
          int (*DryRun)(CommandContext&, std::uint64_t, std::uint64_t)>
int RunIndexChange(const Invocation& in) {
    const std::optional<std::uint64_t> position = in.Number(0);
    if (!position) return kCommandBadArguments;
    const std::optional<std::uint64_t> count = in.Number(1);
    if (!count) return kCommandBadArguments;
    if (in.Has("--dry-run")) return DryRun(in.Context(), *position, *count);
    CommandSession session(in.Context());
    return Command(session, *position, *count);
}

int RunUndo(const Invocation& in) {
    if (in.Has("--dry-run")) return UndoDryRun(in.Context(), in.Has("--force"));
    CommandSession session(in.Context());
    return UndoCommand(session, in.Has("--force"));
}

}  // namespace

std::vector<CommandRow> CommandTable() {
    const ArgumentSyntax position{"POSITION", ct::MissingPosition(), ct::PositionNotANumber()};
    const ArgumentSyntax count{"COUNT", ct::MissingCount(), ct::CountNotANumber()};
    return {
        {"list", {"--json"}, {}, ct::ListHelp(), RunList},
        {"check", {"--json", "--repair", "--dry-run", "--wait=SECONDS"}, {}, ct::CheckHelp(), RunCheck},
        {"create",
         {"--comment", "--skip-existing", "--dry-run", "--new-board", "--wait=SECONDS"},
         {{"GROUP", ct::MissingGroup(), {}}},
         ct::CreateHelp(),
         RunCreate},
        {"insert", {"--dry-run", "--wait=SECONDS"}, {position, count}, ct::InsertHelp(),
         RunIndexChange<InsertCommand, InsertDryRun>},
        {"remove", {"--dry-run", "--wait=SECONDS"}, {position, count}, ct::RemoveHelp(),
         RunIndexChange<RemoveCommand, RemoveDryRun>},
        {"undo", {"--force", "--dry-run", "--wait=SECONDS"}, {}, ct::UndoHelp(), RunUndo},
    };
}

std::optional<std::uint64_t> Invocation::Number(std::size_t k) const {
    const std::string& text = Argument(k);
    std::uint64_t value = 0;
    bool digits = !text.empty();
    for (const char c : text) {
        if (c < '0' || c > '9') digits = false;
        else value = std::min<std::uint64_t>(value * 10 + static_cast<unsigned>(c - '0'), UINT32_MAX);
    }
    if (digits && value >= 1) return value;
    Refuse(row_.arguments[k].notANumber + " " + Quoted(text));
    return std::nullopt;
}

std::string_view Invocation::Name() const { return row_.name; }

int Invocation::Refuse(const std::string& text) const { return RefuseArguments(context_, row_.name, text); }

int RefuseArguments(CommandContext& context, std::string_view command, const std::string& text) {
    context.err << ct::ProgramPrefix();
    if (!command.empty()) context.err << command << ": ";
    context.err << files::ForTerminal(text) << '\n' << ct::SeeHelp() << '\n';
    context.err.flush();
    return kCommandBadArguments;
}

std::string Quoted(std::string_view value) {
    std::string quoted = "'";
    for (const char c : value) {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + '\'';
}

}  // namespace af::cli
