// The changing commands work on a board that is there, and only after the
// start-up checks the interactive program makes: a wrong directory or an
// unmounted file system is refused with nothing made, and a new board is
// made only when asked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "pty_harness.h"

namespace af::e2e {
namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    return names;
}

const std::vector<std::vector<std::string>> kChanges = {
    {"insert", "1", "1"}, {"remove", "1", "1"}, {"undo"}, {"undo", "--force"}, {"create", "A"}, {"create", "A", "--dry-run"},
};

// Where neither AREAS.DAT nor AREAS.IDX is, every changing command refuses,
// naming the command and the directory, and makes nothing there.
TEST(BoardNeeded, AChangeWhereThereIsNoBoardIsRefusedAndMakesNothing) {
    BoardFixture board(Makeboard{{}});  // the configuration alone
    for (const std::vector<std::string>& args : kChanges) {
        SCOPED_TRACE(args.front() + (args.size() > 1 ? " " + args[1] : ""));
        const PlainRun run = RunWithoutTerminal(args, board.Env(), board.WorkDir());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(Has(run.err, "areaforge: " + args.front() + ": no board here: neither AREAS.DAT nor AREAS.IDX is in " +
                                     board.WorkDir()))
            << run.err;
        EXPECT_EQ(Has(run.err, "create --new-board"), args.front() == "create") << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_TRUE(Names(board.WorkDir()).empty());
    }

    // Asked for, create makes the board.
    const PlainRun made = RunWithoutTerminal({"create", "A", "--new-board"}, board.Env(), board.WorkDir());
    EXPECT_EQ(made.exitCode, 0) << made.err;
    EXPECT_TRUE(board.WorkFileExists("AREAS.DAT"));
    EXPECT_TRUE(board.WorkFileExists("AREAS.IDX"));
    EXPECT_EQ(RunWithoutTerminal({"insert", "1", "1"}, board.Env(), board.WorkDir()).exitCode, 0);
}

// Names have no case: a board a DOS emulator left in lower case is one, and
// either file alone is a board (its refusal, if any, is the board's own).
TEST(BoardNeeded, EitherFileInAnyCaseIsABoard) {
    struct Case {
        std::vector<std::string> names;
        int code;
    } cases[] = {
        {{"areas.dat", "areas.idx"}, 0},
        {{"Areas.Idx"}, 0},          // the area file is made beside it
        {{"areas.dat"}, 1},          // an area file without its index is refused as such
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.front());
        BoardFixture board(Makeboard{{}});
        for (const std::string& name : c.names) board.WriteWorkFile(name, {});
        const PlainRun run = RunWithoutTerminal({"insert", "1", "1"}, board.Env(), board.WorkDir());
        EXPECT_EQ(run.exitCode, c.code) << run.err;
        EXPECT_FALSE(Has(run.err, "no board here")) << run.err;
    }
}

// insert, remove and undo make the start-up check of BOARD.CFG that the
// program and create make: its variable set, the file there, its version.
TEST(BoardNeeded, IndexChangesCheckTheSecondConfigurationFirst) {
    struct Case {
        const char* what;
        std::vector<std::string> makeboard;
        bool unset;  // AREAFORGE_BOARD
        std::string said;
    } cases[] = {
        {"old version", {"--board-version", "511"}, false, "AreaForge needs BOARD.CFG of version 512 or later"},
        {"no variable", {}, true, "set AREAFORGE_BOARD to its directory"},
    };
    for (const Case& c : cases) {
        for (const std::vector<std::string>& args :
             std::vector<std::vector<std::string>>{{"insert", "1", "1"}, {"remove", "1", "1"}, {"undo", "--force"}}) {
            SCOPED_TRACE(std::string(c.what) + ", " + args.front());
            std::vector<std::string> options = {"--area-file", "5", "--index", "5"};
            options.insert(options.end(), c.makeboard.begin(), c.makeboard.end());
            BoardFixture board(Makeboard{options});
            board.WriteWorkFile("AREAS.BAK", board.ReadWorkFile("AREAS.IDX"));
            const std::vector<std::uint8_t> before = board.ReadWorkFile("AREAS.IDX");
            std::map<std::string, std::string> env = board.Env();
            if (c.unset) env.erase("AREAFORGE_BOARD");
            const PlainRun run = RunWithoutTerminal(args, env, board.WorkDir());
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_TRUE(Has(run.err, c.said)) << run.err;
            EXPECT_EQ(board.ReadWorkFile("AREAS.IDX"), before);
            EXPECT_EQ(board.ReadWorkFile("AREAS.BAK"), before);
        }
    }
}

}  // namespace
}  // namespace af::e2e
