#include "frame/command_session.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "frame/command_texts.h"
#include "platform/cp437.h"
#include "platform/utf8.h"

namespace af::frame {
namespace {

// The UTF-8 bytes of each code page 437 byte: printable ASCII stands for
// itself, every other byte for its PC glyph. Four bytes are stored for each,
// so that a glyph is copied as one word.
struct Utf8Glyph {
    char bytes[4];
    std::uint8_t length;
};

Utf8Glyph GlyphOf(std::uint8_t code) {
    std::string bytes;
    platform::AppendUtf8(bytes, code >= 0x20 && code < 0x7F ? char32_t{code} : platform::Cp437ToUnicode(code));
    Utf8Glyph glyph{{0, 0, 0, 0}, static_cast<std::uint8_t>(bytes.size())};
    std::memcpy(glyph.bytes, bytes.data(), bytes.size());
    return glyph;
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

namespace {

// True when none of the eight bytes is below 0x20, 0x7F or above: all stand
// for themselves.
bool AllPrintableAscii(std::uint64_t w) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x80 * kOnes;
    const std::uint64_t below20 = (w - 0x20 * kOnes) & ~w & kHigh;
    const std::uint64_t del = w ^ (0x7F * kOnes);
    const std::uint64_t is7F = (del - kOnes) & ~del & kHigh;
    return ((w & kHigh) | below20 | is7F) == 0;
}

}  // namespace

char* Utf8FromCp437Into(char* at, std::string_view text) {
    const std::array<Utf8Glyph, 256>& glyphs = Utf8Glyphs();
    std::size_t k = 0;
    // Most names are plain ASCII: eight bytes at a time while they are, and
    // the last few as the last eight, which overlap bytes already copied.
    for (; k + 8 <= text.size(); k += 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + k, sizeof w);
        if (!AllPrintableAscii(w)) break;
        std::memcpy(at, &w, sizeof w);
        at += 8;
    }
    if (k >= 8 && k < text.size() && k + 8 > text.size()) {
        const std::size_t last = text.size() - 8;
        std::uint64_t w;
        std::memcpy(&w, text.data() + last, sizeof w);
        if (AllPrintableAscii(w)) {
            std::memcpy(at - (k - last), &w, sizeof w);
            return at + (text.size() - k);
        }
    }
    for (; k < text.size(); ++k) {
        const Utf8Glyph& g = glyphs[static_cast<std::uint8_t>(text[k])];
        std::memcpy(at, g.bytes, sizeof g.bytes);
        at += g.length;
    }
    return at;
}

void AppendUtf8FromCp437(std::string& out, std::string_view text) {
    const std::size_t start = out.size();
    out.resize(start + kMostUtf8PerByte * text.size() + 1);
    out.resize(static_cast<std::size_t>(Utf8FromCp437Into(out.data() + start, text) - out.data()));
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

const files::FailureCause* CommandSession::CauseOf(std::string_view message) const {
    // A failure's box says "Error: " (fatal) or "Error " before what its cause keeps.
    for (const std::string_view prefix : {"Error: ", "Error "}) {
        if (message.substr(0, prefix.size()) != prefix) continue;
        const std::string_view failure = message.substr(prefix.size());
        for (const files::FailureCause& cause : program_.files.Causes().All())
            if (cause.message == failure) return &cause;
    }
    return nullptr;
}

void CommandSession::Report(bool done) {
    const std::vector<files::FailureCause>& causes = program_.files.Causes().All();
    std::vector<const files::FailureCause*> told;
    for (const std::string& message : messages_) {
        if (done) {
            context_.out << Utf8FromCp437(message) << '\n';
        } else if (const files::FailureCause* cause = CauseOf(message)) {
            context_.err << files::FailureLine(*cause, context_.workDir);
            told.push_back(cause);
        } else {
            context_.err << command_texts::ProgramPrefix() << Utf8FromCp437(message) << '\n';
        }
    }
    if (!done)
        for (std::size_t k = causesReported_; k < causes.size(); ++k)
            if (std::find(told.begin(), told.end(), &causes[k]) == told.end())
                context_.err << files::FailureLine(causes[k], context_.workDir);
    causesReported_ = causes.size();
    messages_.clear();
    context_.out.flush();
    context_.err.flush();
}

void CommandSession::Tell(const files::Outcome& outcome) {
    for (const files::Notice& notice : outcome.notices) {
        if (notice.beep) toolkit_.Beep();
        messages_.push_back(notice.text);
    }
}

void CommandSession::Complain(std::string_view text) {
    context_.err << command_texts::ProgramPrefix() << Utf8FromCp437(text) << '\n';
    context_.err.flush();
}

}  // namespace af::frame
