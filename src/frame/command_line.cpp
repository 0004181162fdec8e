/*
 * Takes the typed words, finds the command and hands over to it. Run answers --help and --version
 * itself, looks the first word up in the table from Syntax, and has Parse check the rest against
 * that entry; Dispatch then turns the arguments into values and calls the command. A step that
 * refuses prints its reason through Refuse, and the run ends with kCommandBadArguments without
 * further text. Parse lets through only the number of arguments the table gives, which is why
 * Dispatch can index them without checking.
 */
#include "frame/command_line.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <string_view>

#include "files/failure_causes.h"
#include "frame/command_texts.h"
#include "frame/commands.h"
#include "platform/ascii_case.h"

namespace af::frame {
namespace {

namespace ct = command_texts;

// What a command takes: its options, and for each argument the refusals
// when it is missing and when it is no number.
struct Argument {
    // Printed as it stands, while notANumber is followed by the word typed.
    std::string missing;
    std::string notANumber;
};
struct CommandSyntax {
    std::string_view name;
    std::vector<std::string_view> options;
    std::vector<Argument> arguments;
    std::string help;
};

struct Parsed {
    // An option given twice counts once.
    std::set<std::string> options;
    std::vector<std::string> arguments;
};

class CommandLine {
public:
    // Both are held by reference and must outlive the object.
    CommandLine(CommandContext& context, const std::vector<std::string>& args) : context_(context), args_(args) {}

    int Run(const std::string& version) {
        // front needs at least one word; the caller must not pass an empty list.
        const std::string& first = args_.front();
        if (args_.size() == 1 && first == "--help") return Print(ct::Usage());
        if (args_.size() == 1 && first == "--version") return Print(ct::VersionPrefix() + version + "\n");
        const std::vector<CommandSyntax> syntax = Syntax();
        const auto command = std::find_if(syntax.begin(), syntax.end(), [&](const CommandSyntax& c) {
            return c.name == first;
        });
        if (command == syntax.end()) return Refuse({}, ct::UnknownCommand() + " " + first);
        // Looked for before Parse, so help is given even beside a wrong option or a missing
        // argument.
        if (std::find(args_.begin() + 1, args_.end(), "--help") != args_.end()) return Print(command->help);
        const std::optional<Parsed> parsed = Parse(*command);
        if (!parsed) return kCommandBadArguments;
        try {
            return Dispatch(*command, *parsed);
        } catch (const std::exception& e) {
            // A fault of the program itself; the files are as its protocols left them.
            context_.err << ct::ProgramPrefix() << command->name << ": " << e.what() << '\n';
            return kCommandNotDone;
        }
    }

private:
    // create leaves notANumber empty because its argument is a letter, which Dispatch tests
    // itself.
    static std::vector<CommandSyntax> Syntax() {
        const Argument position{ct::MissingPosition(), ct::PositionNotANumber()};
        const Argument count{ct::MissingCount(), ct::CountNotANumber()};
        return {
            {"list", {"--json"}, {}, ct::ListHelp()},
            {"check", {}, {}, ct::CheckHelp()},
            {"create", {"--comment", "--skip-existing", "--dry-run"}, {{ct::MissingGroup(), {}}}, ct::CreateHelp()},
            {"insert", {}, {position, count}, ct::InsertHelp()},
            {"remove", {}, {position, count}, ct::RemoveHelp()},
            {"undo", {"--force"}, {}, ct::UndoHelp()},
        };
    }

    int Print(const std::string& text) {
        context_.out << text;
        context_.out.flush();
        return kCommandDone;
    }

    // "areaforge: COMMAND: text" and the hint to the help.
    int Refuse(std::string_view command, const std::string& text) {
        context_.err << ct::ProgramPrefix();
        if (!command.empty()) context_.err << command << ": ";
        // The text can hold a word as typed, so it passes through ForTerminal before it is
        // written.
        context_.err << files::ForTerminal(text) << '\n' << ct::SeeHelp() << '\n';
        context_.err.flush();
        return kCommandBadArguments;
    }

    // Options and arguments may come in any order. A lone dash counts as an argument, while -5 is
    // taken for an option and refused as unknown.
    std::optional<Parsed> Parse(const CommandSyntax& command) {
        Parsed parsed;
        for (std::size_t i = 1; i < args_.size(); ++i) {
            const std::string& arg = args_[i];
            if (arg.size() > 1 && arg[0] == '-') {
                if (std::find(command.options.begin(), command.options.end(), arg) == command.options.end()) {
                    Refuse(command.name, ct::UnknownOption() + " " + arg);
                    return std::nullopt;
                }
                parsed.options.insert(arg);
            } else if (parsed.arguments.size() == command.arguments.size()) {
                Refuse(command.name, ct::ExtraArgument() + " " + arg);
                return std::nullopt;
            } else {
                parsed.arguments.push_back(arg);
            }
        }
        // The count so far is the index of the first argument missing: insert with one word gets
        // arguments[1], the refusal for the count.
        if (parsed.arguments.size() < command.arguments.size()) {
            Refuse(command.name, command.arguments[parsed.arguments.size()].missing);
            return std::nullopt;
        }
        return parsed;
    }

    // A number of at least 1 as typed; one too large for any limit stays
    // too large rather than wrapping.
    std::optional<std::uint64_t> Number(const CommandSyntax& command, std::size_t k, const std::string& text) {
        // Held at 4294967295 after each digit, so the next step reaches at most 42949672959 and
        // cannot overflow 64 bits; 4294967296 comes out as 4294967295.
        std::uint64_t value = 0;
        bool digits = !text.empty();
        for (const char c : text) {
            if (c < '0' || c > '9') digits = false;
            else value = std::min<std::uint64_t>(value * 10 + static_cast<unsigned>(c - '0'), UINT32_MAX);
        }
        // Zero is refused with the same text as a word that is no number.
        if (digits && value >= 1) return value;
        Refuse(command.name, command.arguments[k].notANumber + " " + text);
        return std::nullopt;
    }

    int Dispatch(const CommandSyntax& command, const Parsed& parsed) {
        const auto has = [&](std::string_view option) { return parsed.options.count(std::string(option)) > 0; };
        if (command.name == "create") {
            const std::string& letter = parsed.arguments[0];
            if (letter.size() != 1 || !platform::IsAsciiLetter(letter[0]))
                return Refuse(command.name, ct::NotAGroupLetter() + " " + letter);
            CreateOptions options;
            // Groups count from 1 here: c becomes C, and 'C' - 'A' + 1 is 3.
            options.group = static_cast<std::uint8_t>(platform::UpperAscii(letter[0]) - 'A' + 1);
            options.comment = has("--comment");
            options.skipExisting = has("--skip-existing");
            options.dryRun = has("--dry-run");
            return CreateCommand(context_, options);
        }
        CommandSession session(context_);
        if (command.name == "list") return ListCommand(session, has("--json"));
        if (command.name == "check") return CheckCommand(session);
        if (command.name == "undo") return UndoCommand(session, has("--force"));
        // What gets this far is insert or remove; a further name in Syntax needs its branch above.
        // The position is tested first, so two bad numbers bring one refusal.
        const std::optional<std::uint64_t> position = Number(command, 0, parsed.arguments[0]);
        if (!position) return kCommandBadArguments;
        const std::optional<std::uint64_t> count = Number(command, 1, parsed.arguments[1]);
        if (!count) return kCommandBadArguments;
        return command.name == "insert" ? InsertCommand(session, *position, *count)
                                        : RemoveCommand(session, *position, *count);
    }

    CommandContext& context_;
    const std::vector<std::string>& args_;
};

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, CommandContext& context, const std::string& version) {
    return CommandLine(context, args).Run(version);
}

}  // namespace af::frame
