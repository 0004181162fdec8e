// The start-up files that make EXIT end the command shell, and that they
// leave the user's own start-up files in force.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/terminal/exit_word.h"

namespace af::platform::terminal {
namespace {

// A file that cannot be opened gives an empty string, so a search in it fails as an ordinary
// expectation.
std::string Contents(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs an interactive shell on the commands and gives what it printed.
std::string RunShell(const std::string& command, const std::string& input) {
    // The quoted end mark keeps the outer shell from expanding anything in the input, so `$ENV`
    // reaches the inner shell as written. The input must end in a newline, or the end mark would
    // not stand on a line of its own. Standard error, where an interactive shell writes its
    // prompts, is dropped.
    const std::string script = command + " 2>/dev/null <<'AREAFORGE_INPUT'\n" + input + "AREAFORGE_INPUT\n";
    std::FILE* p = popen(script.c_str(), "r");
    std::string out;
    char buffer[256];
    while (p && std::fgets(buffer, sizeof buffer, p)) out += buffer;
    // Waits for the shell to end; its exit status is not used, the tests judge by the output
    // alone.
    if (p) pclose(p);
    return out;
}

TEST(ExitWord, ShellQuoting) {
    EXPECT_EQ(ShellQuoted("plain"), "'plain'");
    // A single quote cannot stand inside single quotes: the string is closed, an escaped quote
    // added, and the string opened again. `$HOME` stays literal.
    EXPECT_EQ(ShellQuoted("it's $HOME"), "'it'\\''s $HOME'");
}

TEST(ExitWord, EachShellGetsItsStartUpFileAndItGoesAfterwards) {
    // Kept outside the block, so that the path can still be checked once the ExitWord that owned
    // it is destroyed.
    std::string directory;
    {
        ExitWord bash("/bin/bash");
        directory = bash.Directory();
        ASSERT_EQ(bash.Arguments().size(), 2u);
        EXPECT_EQ(bash.Arguments()[0], "--rcfile");
        EXPECT_NE(Contents(bash.Arguments()[1]).find("alias EXIT=exit"), std::string::npos);
        EXPECT_TRUE(bash.Environment().empty());
    }
    EXPECT_FALSE(std::filesystem::exists(directory));
    {
        ExitWord dash("dash");
        ASSERT_EQ(dash.Environment().size(), 1u);
        EXPECT_EQ(dash.Environment()[0].first, "ENV");
        EXPECT_NE(Contents(dash.Environment()[0].second).find("alias EXIT=exit"), std::string::npos);
    }
    {
        ExitWord zsh("/usr/bin/zsh");
        ASSERT_EQ(zsh.Environment().size(), 1u);
        // zsh looks for its start-up files in ZDOTDIR, so the variable must name the very
        // directory that holds them.
        EXPECT_EQ(zsh.Environment()[0], std::make_pair(std::string("ZDOTDIR"), zsh.Directory()));
        EXPECT_NE(Contents(zsh.Directory() + "/.zshrc").find("alias EXIT=exit"), std::string::npos);
        EXPECT_TRUE(std::filesystem::exists(zsh.Directory() + "/.zshenv"));
    }
    {
        // A program that is none of these shells gets no directory, arguments or variables.
        ExitWord other("/usr/bin/python3");
        EXPECT_TRUE(other.Directory().empty());
        EXPECT_TRUE(other.Arguments().empty());
        EXPECT_TRUE(other.Environment().empty());
    }
}

// The user's ENV file is still read, and EXIT ends the shell there and then.
TEST(ExitWord, PosixShellReadsTheUsersEnvThenKnowsExit) {
    if (access("/bin/dash", X_OK) != 0) GTEST_SKIP() << "no dash";
    // A writable array, because mkdtemp puts the real name in place of the X's.
    char pattern[] = "/tmp/af-envtest-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string home = pattern;
    std::ofstream(home + "/user_env") << "AREAFORGE_TEST_MARK=from-user-env\n";
    // The parameter is stored unexpanded; the shell has to expand it when it starts.
    setenv("ENV", "$AREAFORGE_TEST_HOME/user_env", 1);
    setenv("AREAFORGE_TEST_HOME", home.c_str(), 1);
    std::string out;
    {
        ExitWord dash("/bin/dash");
        ASSERT_EQ(dash.Environment().size(), 1u);
        // Run while `dash` is alive, since its files go with it. The command replaces ENV, so the
        // user's value can only come back by way of the start-up file.
        out = RunShell("ENV=" + ShellQuoted(dash.Environment()[0].second) + " /bin/dash -i",
                       "echo \"mark=$AREAFORGE_TEST_MARK env=$ENV\"\nEXIT\necho not-reached\n");
    }
    unsetenv("ENV");
    unsetenv("AREAFORGE_TEST_HOME");
    std::filesystem::remove_all(home);
    // ENV must show the user's own text again, with the parameter still unexpanded.
    EXPECT_NE(out.find("mark=from-user-env env=$AREAFORGE_TEST_HOME/user_env"), std::string::npos) << out;
    EXPECT_EQ(out.find("not-reached"), std::string::npos) << out;
}

// Whatever ENV holds, nothing of it runs as a command: only its parameters
// are expanded, and the file it then names is read.
TEST(ExitWord, AnEnvOfAnyTextRunsNothing) {
    if (access("/bin/dash", X_OK) != 0) GTEST_SKIP() << "no dash";
    char pattern[] = "/tmp/af-envtest-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string home = pattern;
    std::ofstream(home + "/user_env") << "AREAFORGE_TEST_MARK=read\n";
    setenv("AREAFORGE_TEST_HOME", home.c_str(), 1);
    struct Case {
        const char* env;
        const char* mark;  // what AREAFORGE_TEST_MARK is then
    } cases[] = {
        {"\"; echo ran-$((6*7)); \"", ""},
        {"x\"$(echo ran-$((6*7)))\"", ""},
        {"`echo ran-$((6*7))`", ""},
        {"${AREAFORGE_TEST_HOME}/user_env", "read"},
        {"$AREAFORGE_TEST_HOME/user_env", "read"},
    };
    // ENV is set before each ExitWord is made, so that every case is built from its own value.
    for (const Case& c : cases) {
        setenv("ENV", c.env, 1);
        ExitWord dash("/bin/dash");
        ASSERT_EQ(dash.Environment().size(), 1u);
        const std::string out = RunShell("ENV=" + ShellQuoted(dash.Environment()[0].second) + " /bin/dash -i",
                                         "echo \"mark=$AREAFORGE_TEST_MARK.\"\nEXIT\n");
        // Only a command that really ran prints 42; text merely echoed would still show
        // `$((6*7))`.
        EXPECT_EQ(out.find("ran-42"), std::string::npos) << c.env << ": " << out;
        // The closing dot tells an empty mark, `mark=.`, from `mark=read.`.
        EXPECT_NE(out.find(std::string("mark=") + c.mark + "."), std::string::npos) << c.env << ": " << out;
    }
    unsetenv("ENV");
    unsetenv("AREAFORGE_TEST_HOME");
    std::filesystem::remove_all(home);
}

TEST(ExitWord, BashKnowsExit) {
    if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no bash";
    ExitWord bash("/bin/bash");
    ASSERT_EQ(bash.Arguments().size(), 2u);
    // The missing HOME keeps the tester's own bash files out of the result.
    const std::string out =
        RunShell("HOME=/nonexistent /bin/bash --rcfile " + ShellQuoted(bash.Arguments()[1]) + " -i",
                 "echo reached\nEXIT\necho not-reached\n");
    EXPECT_NE(out.find("reached"), std::string::npos) << out;
    // "not-reached" contains "reached", so only both checks together show that the shell started
    // and that EXIT ended it.
    EXPECT_EQ(out.find("not-reached"), std::string::npos) << out;
}

}  // namespace
}  // namespace af::platform::terminal
