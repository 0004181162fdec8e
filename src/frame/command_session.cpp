#include "frame/command_session.h"


#include "frame/command_texts.h"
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

CommandSession::CommandSession(CommandContext& context)
    : context_(context), toolkit_(console_, keys_), program_(toolkit_, context.fs, context.env, shell_) {
    toolkit_.SendMessagesTo(this);
}

bool CommandSession::Run(const std::function<void()>& operation) {
    try {
        operation();
        return true;
    } catch (const files::FatalExit&) {
        return false;
    }
}

std::string CommandSession::ErrorLine(std::string_view message) const {
    // A failure's box says "Error: " (fatal) or "Error " before what its cause keeps.
    for (const std::string_view prefix : {"Error: ", "Error "}) {
        if (message.substr(0, prefix.size()) != prefix) continue;
        const std::string_view failure = message.substr(prefix.size());
        for (const files::FailureCause& cause : program_.files.Causes().All())
            if (cause.message == failure) return files::FailureLine(cause, context_.workDir);
    }
    return command_texts::ProgramPrefix() + Utf8FromCp437(message) + '\n';
}

void CommandSession::Report(bool done) {
    for (const std::string& message : messages_) {
        if (done) context_.out << Utf8FromCp437(message) << '\n';
        else context_.err << ErrorLine(message);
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
