#include "frame/command_session.h"

#include <array>
#include <cstring>
#include <optional>

#include "area/settings.h"
#include "frame/command_texts.h"
#include "frame/config_path.h"
#include "frame/frame_texts.h"
#include "maint/area_files.h"
#include "maint/maint_texts.h"
#include "platform/terminal/cp437.h"

namespace af::frame {
namespace {

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// True when the fatal message reports a failed file operation, whose
// error number is then the system's reason.
bool IsFileFailure(std::string_view message) {
    constexpr std::string_view kError = "Error: ";
    if (message.substr(0, kError.size()) != kError) return false;
    message.remove_prefix(kError.size());
    const std::array<std::string, 9> failures = {
        files::OpenFailureText(),  files::CreateFailureText(), files::ReadFailureText(),
        files::WriteFailureText(), files::SeekFailureText(),   files::CloseFailureText(),
        maint::texts::SizeFailure(), maint::texts::EraseFailure(), maint::texts::RenameFailure1()};
    for (const std::string& failure : failures)
        if (message.substr(0, failure.size()) == failure) return true;
    return false;
}

}  // namespace

std::string Utf8FromCp437(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto code = static_cast<std::uint8_t>(c);
        if (code >= 0x20 && code < 0x7F) out += c;
        else AppendUtf8(out, platform::terminal::Cp437ToUnicode(code));
    }
    return out;
}

std::string PrintablePath(std::string_view path) {
    std::string out;
    for (std::size_t i = 0; i < path.size();) {
        const auto lead = static_cast<std::uint8_t>(path[i]);
        if (lead >= 0x20 && lead < 0x7F) {
            out += path[i++];
            continue;
        }
        // The length of the UTF-8 character a lead byte starts; 0 for none.
        const std::size_t length = lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                                   : lead >= 0xF0 && lead < 0xF5                               ? 4
                                                                                               : 0;
        bool whole = length > 0 && i + length <= path.size();
        for (std::size_t k = 1; whole && k < length; ++k) whole = (static_cast<std::uint8_t>(path[i + k]) & 0xC0) == 0x80;
        // C2 80..C2 9F are the C1 controls.
        if (whole && lead == 0xC2 && static_cast<std::uint8_t>(path[i + 1]) < 0xA0) whole = false;
        if (whole) {
            out.append(path.substr(i, length));
            i += length;
        } else {
            out += '?';
            ++i;
        }
    }
    return out;
}

CommandSession::CommandSession(CommandContext& context)
    : context_(context), toolkit_(console_, keys_), program_(toolkit_, context.fs, context.env, shell_) {
    toolkit_.SendMessagesTo(this);
}

bool CommandSession::Run(const std::function<void()>& operation) {
    try {
        operation();
        return true;
    } catch (const files::FatalExit& fatal) {
        fatalError_ = IsFileFailure(fatal.what()) ? context_.fs.LastError() : 0;
        return false;
    }
}

std::string CommandSession::PathNamedIn(std::string_view message) const {
    struct Named {
        std::string name;
        std::optional<std::string> path;
    };
    const auto inWorkDir = [&](const std::string& name) {
        std::string onDisk;
        context_.fs.Locate(name, onDisk);
        return context_.workDir + '/' + onDisk;
    };
    const std::string source = texts::SourceFileName(), board = texts::BoardFileName();
    const std::array<Named, 6> files = {{
        {maint::AreaFileName(), inWorkDir(maint::AreaFileName())},
        {maint::AreaIndexName(), inWorkDir(maint::AreaIndexName())},
        {maint::AreaIndexBackupName(), inWorkDir(maint::AreaIndexBackupName())},
        {area::SettingsFileName(), inWorkDir(area::SettingsFileName())},
        {source, ConfigPathFromEnvironment(context_.env, texts::SourceVariable(), source)},
        {board, ConfigPathFromEnvironment(context_.env, texts::BoardVariable(), board)},
    }};
    std::size_t first = std::string_view::npos;
    std::string path;
    for (const Named& file : files) {
        const std::size_t at = message.find(file.name);
        if (at < first && file.path) {
            first = at;
            path = *file.path;
        }
    }
    return path;
}

void CommandSession::Report(bool done) {
    for (std::size_t i = 0; i < messages_.size(); ++i) {
        const std::string text = Utf8FromCp437(messages_[i]);
        if (done) {
            context_.out << text << '\n';
            continue;
        }
        std::string line = command_texts::ProgramPrefix();
        if (const std::string path = PathNamedIn(messages_[i]); !path.empty()) line += PrintablePath(path) + ": ";
        line += text;
        if (i + 1 == messages_.size() && fatalError_ != 0) line += std::string(": ") + std::strerror(fatalError_);
        context_.err << line << '\n';
    }
    messages_.clear();
    context_.out.flush();
    context_.err.flush();
}

void CommandSession::Complain(std::string_view text) {
    context_.err << command_texts::ProgramPrefix() << Utf8FromCp437(text) << '\n';
    context_.err.flush();
}

}  // namespace af::frame
