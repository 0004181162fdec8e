/*
 * Binds the command names to the code that runs them and checks what was typed before a command
 * starts. CommandTable gives the rows; RunCommandLine finds one, has an Invocation filled from it
 * and calls the row's run function. Those functions turn words into numbers, positions, settings
 * and option structs, and hand them to the command or its dry run. A wrong word ends in
 * RefuseArguments, which writes the refusal and returns kCommandBadArguments, so callers pass that
 * code straight on.
 */
#include "cli/command_table.h"

#include <algorithm>

#include "cli/command_texts.h"
#include "cli/commands.h"
#include "area/field_values.h"
#include "cli/index_dry_runs.h"
#include "files/failure_causes.h"
#include "maint/position_list.h"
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
    // The row lists both options, so Parse lets the pair through; which options go together is
    // judged here.
    if (options.json && options.repair) return in.Refuse(ct::JsonWithoutRepair());
    if (options.dryRun && !options.repair) return in.Refuse(ct::DryRunNeedsRepair());
    return CheckCommand(session, options);
}

int RunCreate(const Invocation& in) {
    const std::string& letter = in.Argument(0);
    if (letter.size() != 1 || !platform::IsAsciiLetter(letter[0]))
        return in.Refuse(ct::NotAGroupLetter() + " " + Quoted(letter));
    CreateOptions options;
    // Case is folded first: 'a' and 'A' both give 1, 'Z' gives 26.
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
    // Number has already written the refusal when it returns none, so a Refuse here would print a
    // second one. When both numbers are wrong, POSITION alone is told.
    const std::optional<std::uint64_t> position = in.Number(0);
    if (!position) return kCommandBadArguments;
    const std::optional<std::uint64_t> count = in.Number(1);
    if (!count) return kCommandBadArguments;
    // Branches off before a CommandSession exists: the dry run gets the bare context, not a
    // session on it.
    if (in.Has("--dry-run")) return DryRun(in.Context(), *position, *count);
    CommandSession session(in.Context());
    return Command(session, *position, *count);
}

// The positions of argument k as a list; none, after the refusal, when it is no list.
std::optional<std::vector<std::uint32_t>> PositionsOf(const Invocation& in, std::size_t k) {
    std::optional<std::vector<std::uint32_t>> positions = maint::ParsePositionList(in.Argument(k));
    if (!positions) in.Refuse(ct::PositionsNotAList() + " " + Quoted(in.Argument(k)));
    return positions;
}

int RunShow(const Invocation& in) {
    std::vector<std::uint32_t> positions;
    for (std::size_t k = 0; k < in.Arguments(); ++k) {
        const std::optional<std::vector<std::uint32_t>> more = PositionsOf(in, k);
        if (!more) return kCommandBadArguments;
        positions.insert(positions.end(), more->begin(), more->end());
    }
    // std::unique drops equal neighbours alone, so the sort must come first: "5,1-3" and "2" give
    // 1, 2, 3, 5. Without arguments the list stays empty, the case ShowHelp gives as every
    // position.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    CommandSession session(in.Context());
    return ShowCommand(session, positions, in.Has("--json"));
}

int RunSet(const Invocation& in) {
    const std::optional<std::vector<std::uint32_t>> positions = PositionsOf(in, 0);
    if (!positions) return kCommandBadArguments;
    // Parse demands the row's fixed arguments, here POSITIONS, but accepts none of the `more`
    // kind, so the first setting is asked for here.
    if (in.Arguments() < 2) return in.Refuse(ct::MissingSetting());
    std::vector<FieldSetting> settings;
    for (std::size_t k = 1; k < in.Arguments(); ++k) {
        const std::string& argument = in.Argument(k);
        // The first '=' splits, so a value may hold others: "Origin=a=b" sets "a=b".
        const std::size_t equals = argument.find('=');
        if (equals == std::string::npos) return in.Refuse(ct::NotASetting() + " " + Quoted(argument));
        const std::string name = argument.substr(0, equals);
        FieldSetting setting{area::FieldNamed(name), argument.substr(equals + 1)};
        if (setting.field == 0) return in.Refuse(ct::UnknownField() + " " + Quoted(name));
        // Compares field numbers, not names, so two spellings of one field count as given twice.
        for (const FieldSetting& earlier : settings)
            if (earlier.field == setting.field) return in.Refuse(ct::FieldTwice() + " " + Quoted(name));
        // The value as its editor would take it, tried on a record of no area.
        area::AreaRecord tried;
        const area::TypedValue typed = area::SetFieldFromTyped(setting.field, setting.value, tried);
        if (!typed.taken)
            return in.Refuse(area::FieldName(setting.field) + ": " + typed.message + ", " + ct::NotValue() + " " +
                             Quoted(setting.value));
        settings.push_back(std::move(setting));
    }
    // The session starts after the last check, so a refused setting leaves before one is set up.
    CommandSession session(in.Context());
    return SetCommand(session, *positions, settings, in.Has("--dry-run"));
}

int RunUndo(const Invocation& in) {
    if (in.Has("--dry-run")) return UndoDryRun(in.Context(), in.Has("--force"));
    CommandSession session(in.Context());
    return UndoCommand(session, in.Has("--force"));
}

}  // namespace

// An Invocation keeps a reference to its row, so the caller must hold the returned table as long
// as the invocation lives. An option spelled with '=' here, as "--wait=SECONDS", is one that Parse
// takes a value for; a name at the end of a row, as "FIELD=VALUE", lets it accept further
// arguments.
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
        {"show", {"--json", "--wait=SECONDS"}, {}, ct::ShowHelp(), RunShow, "POSITIONS"},
        {"set",
         {"--dry-run", "--wait=SECONDS"},
         {{"POSITIONS", ct::MissingPositions(), {}}},
         ct::SetHelp(),
         RunSet,
         "FIELD=VALUE"},
    };
}

// The value is capped at UINT32_MAX after each digit, so the next step stays near 43 thousand
// million and cannot overflow 64 bits. "007" gives 7; "0", "" and "1x" are refused.
std::optional<std::uint64_t> Invocation::Number(std::size_t k) const {
    const std::string& text = Argument(k);
    std::uint64_t value = 0;
    bool digits = !text.empty();
    for (const char c : text) {
        if (c < '0' || c > '9') digits = false;
        else value = std::min<std::uint64_t>(value * 10 + static_cast<unsigned>(c - '0'), UINT32_MAX);
    }
    if (digits && value >= 1) return value;
    // k must be one of the row's fixed arguments: those taken under `more` have no entry here.
    Refuse(row_.arguments[k].notANumber + " " + Quoted(text));
    return std::nullopt;
}

std::string_view Invocation::Name() const { return row_.name; }

int Invocation::Refuse(const std::string& text) const { return RefuseArguments(context_, row_.name, text); }

int RefuseArguments(CommandContext& context, std::string_view command, const std::string& text) {
    context.err << ct::ProgramPrefix();
    if (!command.empty()) context.err << command << ": ";
    // The text is mapped for the terminal as a whole, with the quoted value in it; this is the
    // mapping Quoted leaves to its caller.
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
