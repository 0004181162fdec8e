// The commands for scripts, one row each: the name, the options, the
// arguments, the help and what runs it. A new command is a row of the table
// and a file of its own.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_session.h"

namespace af::cli {

struct CommandRow;

// What a command was given, where it runs, and the refusal of arguments
// that are wrong.
class Invocation {
public:
    // `values`: the options with a value, by name ("--wait"), as given.
    Invocation(CommandContext& context, const CommandRow& row, std::set<std::string> options,
               std::vector<std::string> arguments, std::map<std::string, std::string> values = {})
        : context_(context),
          row_(row),
          options_(std::move(options)),
          arguments_(std::move(arguments)),
          values_(std::move(values)) {}

    CommandContext& Context() const { return context_; }
    std::string_view Name() const;
    bool Has(std::string_view option) const { return options_.count(std::string(option)) > 0; }
    // The value given to an option with a value; none when it was not given.
    const std::string* Value(std::string_view option) const {
        const auto found = values_.find(std::string(option));
        return found == values_.end() ? nullptr : &found->second;
    }
    const std::string& Argument(std::size_t k) const { return arguments_.at(k); }
    std::size_t Arguments() const { return arguments_.size(); }
    // Argument k as a number of at least 1; one too large for any limit
    // stays too large rather than wrapping. None, after the refusal, when
    // it is no such number.
    std::optional<std::uint64_t> Number(std::size_t k) const;
    // "areaforge: COMMAND: text" and the hint to the help, on standard
    // error; the exit code of wrong arguments.
    int Refuse(const std::string& text) const;

private:
    CommandContext& context_;
    const CommandRow& row_;
    std::set<std::string> options_;
    std::vector<std::string> arguments_;
    std::map<std::string, std::string> values_;
};

struct ArgumentSyntax {
    std::string_view name;   // as the help writes it: POSITION
    std::string missing;     // the refusal when it is not given
    std::string notANumber;  // the refusal when it is no number, for a number
};

struct CommandRow {
    std::string_view name;
    // Each option as typed; one with a value is spelled with it, as
    // "--wait=SECONDS", and given as "--wait 30" or "--wait=30".
    std::vector<std::string_view> options;
    std::vector<ArgumentSyntax> arguments;
    std::string help;
    int (*run)(const Invocation& invocation);
    // As the help writes them, the arguments taken after those above, any
    // number of them; none taken when empty.
    std::string_view more = {};
};

std::vector<CommandRow> CommandTable();

// "areaforge: COMMAND: text" (no command: "areaforge: text") and the hint to
// the help, on standard error; the exit code of wrong arguments.
int RefuseArguments(CommandContext& context, std::string_view command, const std::string& text);

// A value as given, in single quotes so that an empty one is seen, as a
// shell would quote it ('it'\''s'); its bytes unmapped, for a refusal that
// maps them.
std::string Quoted(std::string_view value);

}  // namespace af::cli
