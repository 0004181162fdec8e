// What the program writes follows the locale's character set: the list's
// names, the paths of standard error and the screen's glyphs. Outside UTF-8
// no byte 0x80-0x9F reaches the terminal, which would take it for a C1
// control (0x9B opens a control sequence); what the set cannot show comes as
// an ASCII stand-in, or as \xNN for a byte of a name.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <string>

#include "board_fixture.h"
#include "pty_harness.h"
#include "screen_checks.h"
#include "test_locales.h"

namespace af::e2e {
namespace {

enum class Charset { kUtf8, kAscii, kLatin1, kKoi8r };

const char* NameOf(Charset charset) {
    switch (charset) {
        case Charset::kUtf8: return "UTF-8";
        case Charset::kAscii: return "C";
        case Charset::kLatin1: return "ISO-8859-1";
        case Charset::kKoi8r: return "KOI8-R";
    }
    return "";
}

// The variables that put the program in the locale; a locale that cannot be
// made fails the test, never lets it pass unseen.
std::map<std::string, std::string> LocaleEnvironment(Charset charset) {
    testing::TestLocale locale;
    switch (charset) {
        case Charset::kUtf8: return {{"LC_ALL", "C.UTF-8"}};
        case Charset::kAscii: return {{"LC_ALL", "C"}};
        case Charset::kLatin1: locale = testing::MakeTestLocale("en_US", "ISO-8859-1"); break;
        case Charset::kKoi8r: locale = testing::MakeTestLocale("ru_RU", "KOI8-R"); break;
    }
    if (!locale.Made()) ADD_FAILURE() << locale.failure;
    return {{"LC_ALL", locale.name}, {"LOCPATH", locale.locpath}};
}

// The offsets of the bytes a terminal outside UTF-8 takes for C1 controls.
std::string ControlBytes(const std::string& bytes) {
    std::string found;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0x80 && b <= 0x9F) found += std::to_string(i) + ":" + std::to_string(b) + " ";
    }
    return found;
}

bool AllAscii(const std::string& bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

PlainRun RunInLocale(const BoardFixture& board, Charset charset, const std::vector<std::string>& args,
                     const std::string& cwd, std::map<std::string, std::string> extra = {}) {
    std::map<std::string, std::string> env = board.Env();
    for (const auto& [name, value] : LocaleEnvironment(charset)) env[name] = value;
    for (const auto& [name, value] : extra) env[name] = value;
    return RunWithoutTerminal(args, env, cwd);
}

// ü, a half integral (0x9B in KOI8-R), the degree sign (0x9C there), a
// double line (0xA0 there) and a single one (0x81 there), sharp s.
const std::string kName = "M\x81nchen \xF5\xF8\xCD\xB3\xE1";

struct ListCase {
    Charset charset;
    std::string name;  // the name's column as the locale shows it
};

class LocaleList : public ::testing::TestWithParam<ListCase> {};

TEST_P(LocaleList, NamesInTheLocalesCharacterSetAndJsonStillUtf8) {
    const ListCase& c = GetParam();
    BoardFixture board;
    board.WriteWorkFile("AREAS.DAT", Record(kName, "C:\\JAM\\M\x81N", 0, 3));
    board.WriteWorkFile("AREAS.IDX", IndexBytes({1}));
    const PlainRun text = RunInLocale(board, c.charset, {"list"}, board.WorkDir());
    ASSERT_EQ(text.exitCode, 0) << text.err;
    const std::string jamBase = c.charset == Charset::kUtf8     ? "C:\\JAM\\M\u00FCN"
                                : c.charset == Charset::kLatin1 ? "C:\\JAM\\M\xFCN"
                                                                : "C:\\JAM\\MuN";
    EXPECT_EQ(text.out, "position\trecord\tname\tjambase\ttype\tgroup\tflags\n1\t1\t" + c.name + "\t" + jamBase +
                            "\tLocal\t3\t\n");

    const PlainRun json = RunInLocale(board, c.charset, {"list", "--json"}, board.WorkDir());
    ASSERT_EQ(json.exitCode, 0) << json.err;
    if (c.charset == Charset::kUtf8) {
        EXPECT_TRUE(json.out.find("\"name\": \"M\u00FCnchen \u2321\u00B0\u2550\u2502\u00DF\"") != std::string::npos)
            << json.out;
    } else {
        EXPECT_TRUE(AllAscii(json.out)) << json.out;
        EXPECT_TRUE(json.out.find("\"name\": \"M\\u00FCnchen \\u2321\\u00B0\\u2550\\u2502\\u00DF\"") !=
                    std::string::npos)
            << json.out;
    }
    // A dry run lists the names of the positions it would move the same way.
    const PlainRun dry = RunInLocale(board, c.charset, {"insert", "1", "1", "--dry-run"}, board.WorkDir());
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_TRUE(dry.out.find("\t" + c.name + "\t") != std::string::npos) << dry.out;
    if (c.charset != Charset::kUtf8) {
        EXPECT_EQ(ControlBytes(text.out), "");
        EXPECT_EQ(ControlBytes(json.out), "");
        EXPECT_EQ(ControlBytes(dry.out), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleList,
    ::testing::Values(ListCase{Charset::kUtf8, "M\u00FCnchen \u2321\u00B0\u2550\u2502\u00DF"},
                      ListCase{Charset::kAscii, "Munchen |o-|B"},
                      ListCase{Charset::kLatin1, "M\xFCnchen |\xB0-|\xDF"},
                      ListCase{Charset::kKoi8r, "Munchen |o\xA0|B"}),
    [](const ::testing::TestParamInfo<ListCase>& param) {
        std::string name = NameOf(param.param.charset);
        std::erase(name, '-');
        return name;
    });

// A directory named in UTF-8 holding Û (C3 9B): outside UTF-8 its second
// byte would be CSI.
const std::string kUtf8Directory = "\xC3\x9B" "ber";

struct PathCase {
    Charset charset;
    std::string shown;  // the directory's name on standard error
};

class LocalePaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(LocalePaths, StandardErrorNamesPathsInTheLocalesCharacterSet) {
    const PathCase& c = GetParam();
    BoardFixture board;
    const std::string dir = board.Root() + "/" + kUtf8Directory;
    std::filesystem::create_directory(dir);

    // A command's own line: no board in this directory.
    const PlainRun noBoard = RunInLocale(board, c.charset, {"check"}, dir);
    EXPECT_EQ(noBoard.exitCode, 2) << noBoard.err;
    EXPECT_TRUE(noBoard.err.find(board.Root() + "/" + c.shown + "\n") != std::string::npos) << noBoard.err;

    // A failure's line: the path and the system's reason.
    board.WriteWorkFile("AREAS.DAT", Record("One", "C:\\JAM\\ONE"));
    board.WriteWorkFile("AREAS.IDX", IndexBytes({1}));
    const PlainRun missing = RunInLocale(board, c.charset, {"insert", "1", "1"}, board.WorkDir(),
                                         {{"AREAFORGE_BOARD", dir + "/gone"}});
    EXPECT_NE(missing.exitCode, 0) << missing.err;
    EXPECT_TRUE(missing.err.find(board.Root() + "/" + c.shown + "/gone") != std::string::npos) << missing.err;
    EXPECT_TRUE(missing.err.find("No such file or directory") != std::string::npos) << missing.err;
    if (c.charset != Charset::kUtf8) {
        EXPECT_EQ(ControlBytes(noBoard.err), "") << noBoard.err;
        EXPECT_EQ(ControlBytes(missing.err), "") << missing.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, LocalePaths,
                         ::testing::Values(PathCase{Charset::kUtf8, kUtf8Directory},
                                           PathCase{Charset::kAscii, "\\xC3\\x9Bber"},
                                           PathCase{Charset::kLatin1, "\xC3\\x9Bber"},
                                           PathCase{Charset::kKoi8r, "\xC3\\x9Bber"}),
                         [](const ::testing::TestParamInfo<PathCase>& param) {
                             std::string name = NameOf(param.param.charset);
                             std::erase(name, '-');
                             return name;
                         });

// The group name on the main menu: a half integral, the degree sign, a
// superscript two and a division sign (0x9B, 0x9C, 0x9D and 0x9F in
// KOI8-R), a single line, ü, sharp s, the cent sign.
const std::string kGroupName = "\xF5\xF8\xFD\xF6\xB3\x81\xE1\x9B";

struct ScreenCase {
    Charset charset;
    std::u32string shown;  // the group name's cells
    // A type without `rep`: libvterm loses the character after a repeat that
    // reaches the last column, and curses repeats the rules' line-drawing
    // characters.
    const char* term = "xterm-color";
    std::string groupName = kGroupName;
};

class LocaleScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(LocaleScreen, GlyphsReachTheTerminalAsTheLocaleShowsThemAndNoControlBytes) {
    const ScreenCase& c = GetParam();
    std::array<std::string, 26> groups{};
    groups[0] = c.groupName;
    BoardFixture board(groups);
    RunOptions options = board.Options();
    for (const auto& [name, value] : LocaleEnvironment(c.charset)) options.env[name] = value;
    options.env["TERM"] = c.term;
    options.latin1Terminal = c.charset == Charset::kLatin1;
    options.keepOutput = true;
    PtyHarness term(options);
    term.WaitForKeyWait();
    std::u32string shown;
    for (std::size_t i = 0; i < c.shown.size(); ++i) shown += term.Char(25 + static_cast<int>(i), 1);
    EXPECT_TRUE(shown == c.shown) << term.Dump();
    EXPECT_EQ(ControlBytes(term.TakeOutput()), "") << term.Dump();
    term.Press(VTERM_KEY_ESCAPE);
    EXPECT_EQ(term.WaitForExit(), 0);
    EXPECT_EQ(ControlBytes(term.TakeOutput()), "") << "the closing screen\n" << term.Dump();
}

INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleScreen,
    ::testing::Values(ScreenCase{Charset::kLatin1, U"|\u00B0\u00B2\u00F7\u2502\u00FC\u00DF\u00A2"},
                      // The degree sign and the line from the terminal's line-drawing set.
                      ScreenCase{Charset::kKoi8r, U"|\u00B02/\u2502uBc"},
                      ScreenCase{Charset::kAscii, U"|\u00B02/\u2502uBc"},
                      // A PC console's line-drawing set holds the pound sign as its own 0x9C.
                      ScreenCase{Charset::kKoi8r, U"L", "pcansi", "\x9C"}),
    [](const ::testing::TestParamInfo<ScreenCase>& param) {
        std::string name = NameOf(param.param.charset);
        std::erase(name, '-');
        if (std::string(param.param.term) != "xterm-color") name += std::string("_") + param.param.term;
        return name;
    });

// The lines told after the closing screen, on the terminal itself: a fatal
// error naming a directory that holds a UTF-8 Û, in a KOI8-R locale.
TEST(LocaleScreen, ClosingLinesCarryNoControlBytes) {
    BoardFixture board;
    RunOptions options = board.Options();
    for (const auto& [name, value] : LocaleEnvironment(Charset::kKoi8r)) options.env[name] = value;
    options.env["TERM"] = "xterm-color";
    options.env["AREAFORGE_SOURCE"] = board.Root() + "/" + kUtf8Directory;
    options.keepOutput = true;
    PtyHarness term(options);
    term.WaitForKeyWait();
    term.Press(VTERM_KEY_ENTER);
    EXPECT_EQ(term.WaitForExit(), 0);
    const std::string output = term.TakeOutput();
    EXPECT_EQ(ControlBytes(output), "") << term.Dump();
    EXPECT_TRUE(output.find("/\xC3\\x9Bber") != std::string::npos) << term.Dump();
}

}  // namespace
}  // namespace af::e2e
