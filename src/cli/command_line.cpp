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

int Print(CommandContext& context, const std::string& text) {
    context.out << text;
    context.out.flush();
    return kCommandDone;
}

// The options and arguments after the command's name, checked against its
// row; none after the refusal.
std::optional<Invocation> Parse(CommandContext& context, const CommandRow& row, const std::vector<std::string>& args) {
    std::set<std::string> options;
    std::vector<std::string> arguments;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() > 1 && arg[0] == '-') {
            if (std::find(row.options.begin(), row.options.end(), arg) == row.options.end()) {
                RefuseArguments(context, row.name, ct::UnknownOption() + " " + arg);
                return std::nullopt;
            }
            options.insert(arg);
        } else if (arguments.size() == row.arguments.size()) {
            RefuseArguments(context, row.name, ct::ExtraArgument() + " " + arg);
            return std::nullopt;
        } else {
            arguments.push_back(arg);
        }
    }
    if (arguments.size() < row.arguments.size()) {
        RefuseArguments(context, row.name, row.arguments[arguments.size()].missing);
        return std::nullopt;
    }
    return Invocation(context, row, std::move(options), std::move(arguments));
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, CommandContext& context, const std::string& version) {
    const std::string& first = args.front();
    if (args.size() == 1 && first == "--help") return Print(context, ct::Usage());
    if (args.size() == 1 && first == "--version") return Print(context, ct::VersionPrefix() + version + "\n");
    const std::vector<CommandRow> table = CommandTable();
    const auto row = std::find_if(table.begin(), table.end(), [&](const CommandRow& r) { return r.name == first; });
    if (row == table.end()) return RefuseArguments(context, {}, ct::UnknownCommand() + " " + first);
    if (std::find(args.begin() + 1, args.end(), "--help") != args.end()) return Print(context, row->help);
    const std::optional<Invocation> invocation = Parse(context, *row, args);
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
