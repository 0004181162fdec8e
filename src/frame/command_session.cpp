#include "frame/command_session.h"

#include <array>

#include "frame/command_texts.h"
#include "platform/terminal/cp437.h"

namespace af::frame {
namespace {

// The UTF-8 bytes of each code page 437 byte: printable ASCII stands for
// itself, every other byte for its PC glyph.
struct Utf8Glyph {
    std::uint8_t length;
    char bytes[3];
};

Utf8Glyph GlyphOf(std::uint8_t code) {
    if (code >= 0x20 && code < 0x7F) return {1, {static_cast<char>(code), 0, 0}};
    const char32_t c = platform::terminal::Cp437ToUnicode(code);
    if (c < 0x80) return {1, {static_cast<char>(c), 0, 0}};
    if (c < 0x800) return {2, {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F)), 0}};
    return {3,
            {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
             static_cast<char>(0x80 | (c & 0x3F))}};
}

const std::array<Utf8Glyph, 256>& Utf8Glyphs() {
    static const std::array<Utf8Glyph, 256> glyphs = [] {
        std::array<Utf8Glyph, 256> table{};
        for (int code = 0; code < 256; ++code) table[code] = GlyphOf(static_cast<std::uint8_t>(code));
        return table;
    }();
    return glyphs;
}

}  // namespace

void AppendUtf8FromCp437(std::string& out, std::string_view text) {
    const std::array<Utf8Glyph, 256>& glyphs = Utf8Glyphs();
    // Printable ASCII, most of any name, goes in runs.
    const auto plain = [](char c) { return c >= 0x20 && c < 0x7F; };
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = at;
        while (end < text.size() && plain(text[end])) ++end;
        out.append(text.data() + at, end - at);
        for (; end < text.size() && !plain(text[end]); ++end) {
            const Utf8Glyph& g = glyphs[static_cast<std::uint8_t>(text[end])];
            out.append(g.bytes, g.length);
        }
        at = end;
    }
}

std::string Utf8FromCp437(std::string_view text) {
    std::string out;
    AppendUtf8FromCp437(out, text);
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
