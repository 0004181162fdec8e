#include "cli/command_line.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <exception>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "cli/command_table.h"
#include "cli/command_texts.h"
#include "files/failure_causes.h"

namespace af::cli {
namespace {

namespace ct = command_texts;

constexpr std::string_view kEndOfOptions = "--";

// Tells on standard error, with the system's reason, that standard output
// could not be written; false then.
bool OutputWritten(CommandContext& context) {
    context.out.flush();
    if (context.out.good()) return true;
    const int error = context.outputError ? context.outputError() : 0;
    context.err << ct::ProgramPrefix() << ct::StandardOutput() << ": "
                << files::ForTerminal(std::strerror(error != 0 ? error : EIO)) << '\n';
    context.err.flush();
    return false;
}

int Print(CommandContext& context, const std::string& text) {
    context.out << text;
    return OutputWritten(context) ? kCommandDone : kCommandNotDone;
}

// True when the row has an option with a value by this name ("--wait" for
// "--wait=SECONDS").
bool TakesValue(const CommandRow& row, std::string_view name) {
    return std::any_of(row.options.begin(), row.options.end(), [&](std::string_view option) {
        return option.size() > name.size() && option.substr(0, name.size()) == name && option[name.size()] == '=';
    });
}

// The options and arguments after the command's name, checked against its
// row; none after the refusal. After "--" every word is an argument.
std::optional<Invocation> Parse(CommandContext& context, const CommandRow& row, const std::vector<std::string>& args) {
    std::set<std::string> options;
    std::vector<std::string> arguments;
    std::map<std::string, std::string> values;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const std::string name = arg.substr(0, arg.find('='));
        if (!optionsEnded && arg == kEndOfOptions) {
            optionsEnded = true;
        } else if (!optionsEnded && arg.size() > 1 && TakesValue(row, name)) {
            // "--wait=30" or "--wait 30".
            if (name.size() < arg.size()) {
                values[name] = arg.substr(name.size() + 1);
            } else if (i + 1 < args.size()) {
                values[name] = args[++i];
            } else {
                RefuseArguments(context, row.name, ct::MissingValue() + " " + Quoted(name));
                return std::nullopt;
            }
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            if (std::find(row.options.begin(), row.options.end(), arg) == row.options.end()) {
                RefuseArguments(context, row.name, ct::UnknownOption() + " " + Quoted(arg));
                return std::nullopt;
            }
            options.insert(arg);
        } else if (arguments.size() >= row.arguments.size() && row.more.empty()) {
            RefuseArguments(context, row.name, ct::ExtraArgument() + " " + Quoted(arg));
            return std::nullopt;
        } else {
            arguments.push_back(arg);
        }
    }
    if (arguments.size() < row.arguments.size()) {
        RefuseArguments(context, row.name, row.arguments[arguments.size()].missing);
        return std::nullopt;
    }
    for (std::size_t k = 0; k < arguments.size(); ++k)
        context.quotedArguments += (k > 0 ? ", " : "") +
                                   std::string(k < row.arguments.size() ? row.arguments[k].name : row.more) + ' ' +
                                   Quoted(arguments[k]);
    return Invocation(context, row, std::move(options), std::move(arguments), std::move(values));
}

// How long a changing command waits for the board lock: `--wait SECONDS`, a
// whole number (0: no wait), else the program's own patience. False after
// the refusal of a value that is no whole number.
bool TakeWait(const Invocation& invocation) {
    const std::string* value = invocation.Value("--wait");
    if (!value) return true;
    constexpr std::uint64_t kLongest = 1000000000;  // seconds: past any wait a script means
    std::uint64_t seconds = 0;
    for (const char c : *value) {
        if (c < '0' || c > '9') seconds = kLongest + 1;
        else if (seconds <= kLongest) seconds = seconds * 10 + static_cast<unsigned>(c - '0');
    }
    if (value->empty() || seconds > kLongest) {
        invocation.Refuse(ct::WaitNotANumber() + " " + Quoted(*value));
        return false;
    }
    invocation.Context().fs.SetBoardLockPatience(std::chrono::seconds(seconds));
    return true;
}

// The commands that change the board (a check that repairs too), unless
// they are only tried.
bool ChangesBoard(const Invocation& invocation) {
    const std::string_view name = invocation.Name();
    const bool changing = name == "create" || name == "insert" || name == "remove" || name == "undo" || name == "set" ||
                          (name == "check" && invocation.Has("--repair"));
    return changing && !invocation.Has("--dry-run");
}

// The exit code once standard output has had its last line: output that
// could not be written is said on standard error. A change that was made
// stands (a retry must not make it twice); a command that only reads has
// lost what it was run for.
int AfterOutput(CommandContext& context, const Invocation& invocation, int code) {
    if (OutputWritten(context)) return code;
    return code == kCommandDone && !ChangesBoard(invocation) ? kCommandNotDone : code;
}

// A command that only reads, ended by a signal, says so in its exit code;
// a changing one's own code tells whether its change was made.
int AfterSignals(CommandContext& context, const Invocation& invocation, int code) {
    const int signal = context.stops.Arrived();
    if (signal == 0 || ChangesBoard(invocation)) return code;
    return kCommandSignalled + signal;
}

// The words before "--", where an option may stand.
std::vector<std::string>::const_iterator OptionsEnd(const std::vector<std::string>& args) {
    return std::find(args.begin(), args.end(), kEndOfOptions);
}

bool AsksForHelp(const std::vector<std::string>& args) {
    const auto end = OptionsEnd(args);
    return std::any_of(args.begin(), end, [](const std::string& arg) { return arg == "--help" || arg == "-h"; });
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, CommandContext& context, const std::string& version) {
    const std::vector<CommandRow> table = CommandTable();
    const auto named = [&](const std::string& word) {
        return std::find_if(table.begin(), table.end(), [&](const CommandRow& r) { return r.name == word; });
    };
    // Help wins over everything else on the line: the command's own where one is named.
    if (AsksForHelp(args)) {
        const auto end = OptionsEnd(args);
        const auto word =
            std::find_if(args.begin(), end, [&](const std::string& arg) { return named(arg) != table.end(); });
        return Print(context, word == end ? ct::Usage() : named(*word)->help);
    }
    const std::string& first = args.front();
    if (args.size() == 1 && first == "--version") return Print(context, ct::VersionPrefix() + version + "\n");
    const auto row = named(first);
    if (row == table.end()) return RefuseArguments(context, {}, ct::UnknownCommand() + " " + Quoted(first));
    CommandContext commandContext = context;
    commandContext.command = row->name;
    const std::optional<Invocation> invocation = Parse(commandContext, *row, args);
    if (!invocation || !TakeWait(*invocation)) return kCommandBadArguments;
    int code = kCommandNotDone;
    try {
        code = row->run(*invocation);
    } catch (const std::exception& e) {
        // A fault of the program itself; the files are as its protocols left them.
        context.err << ct::ProgramPrefix() << row->name << ": " << e.what() << '\n';
    }
    return AfterSignals(context, *invocation, AfterOutput(context, *invocation, code));
}

}  // namespace af::cli
