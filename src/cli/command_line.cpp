#include "cli/command_line.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <set>
#include <string_view>

#include "cli/command_table.h"
#include "cli/command_texts.h"

namespace af::cli {
namespace {

namespace ct = command_texts;

constexpr std::string_view kEndOfOptions = "--";

int Print(CommandContext& context, const std::string& text) {
    context.out << text;
    context.out.flush();
    return kCommandDone;
}

// The options and arguments after the command's name, checked against its
// row; none after the refusal. After "--" every word is an argument.
std::optional<Invocation> Parse(CommandContext& context, const CommandRow& row, const std::vector<std::string>& args) {
    std::set<std::string> options;
    std::vector<std::string> arguments;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!optionsEnded && arg == kEndOfOptions) {
            optionsEnded = true;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            if (std::find(row.options.begin(), row.options.end(), arg) == row.options.end()) {
                RefuseArguments(context, row.name, ct::UnknownOption() + " " + Quoted(arg));
                return std::nullopt;
            }
            options.insert(arg);
        } else if (arguments.size() == row.arguments.size()) {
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
        context.quotedArguments += (k > 0 ? ", " : "") + std::string(row.arguments[k].name) + ' ' + Quoted(arguments[k]);
    return Invocation(context, row, std::move(options), std::move(arguments));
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
    if (!invocation) return kCommandBadArguments;
    try {
        return row->run(*invocation);
    } catch (const std::exception& e) {
        // A fault of the program itself; the files are as its protocols left them.
        context.err << ct::ProgramPrefix() << row->name << ": " << e.what() << '\n';
        return kCommandNotDone;
    }
}

}  // namespace af::cli
