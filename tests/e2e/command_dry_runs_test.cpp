// The dry runs of the changing commands, as scripts run them: they tell what
// the real run would do, change nothing, and stop where the real run would,
// with its exit status and its reasons, for a user who may not write the
// board and while another copy holds it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "other_user.h"
#include "pty_harness.h"

namespace af::e2e {
namespace {

using Bytes = std::vector<std::uint8_t>;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<std::string> With(std::vector<std::string> args, const char* more) {
    args.push_back(more);
    return args;
}

// The tab-separated columns of each line after the header, up to the first
// line that is not a row of the table.
std::vector<std::vector<std::string>> Rows(const std::string& out, std::size_t columns) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(out);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::vector<std::string> cells;
        std::istringstream cellStream(line);
        for (std::string cell; std::getline(cellStream, cell, '\t');) cells.push_back(cell);
        if (line.back() == '\t') cells.emplace_back();
        if (cells.size() != columns) break;
        rows.push_back(cells);
    }
    return rows;
}

// Records 1 to 5, "Area 1" to "Area 5", at positions 1 to 5, and an older
// index as the backup: records 1 and 2 at positions 1 and 3, position 2
// empty, and position 4 naming record 9, past the end of AREAS.DAT.
std::unique_ptr<BoardFixture> FiveWithBackup() {
    auto board = std::make_unique<BoardFixture>(Makeboard{{}});
    Bytes records;
    for (int k = 1; k <= 5; ++k) {
        const Bytes r = Record("Area " + std::to_string(k), "C:\\JAM\\AREA" + std::to_string(k));
        records.insert(records.end(), r.begin(), r.end());
    }
    board->WriteWorkFile("AREAS.DAT", records);
    board->WriteWorkFile("AREAS.IDX", IndexBytes({1, 2, 3, 4, 5}));
    board->WriteWorkFile("AREAS.BAK", IndexBytes({1, 0, 2, 9}));
    return board;
}

// "@N" for the name of record N, "Area N".
std::string Named(std::string text) {
    for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, "Area ");
    return text;
}

struct DescribedCase {
    std::vector<std::string> args;  // without --dry-run
    std::string says;               // the dry run's standard output, whole
};

class DryRunDescribes : public ::testing::TestWithParam<DescribedCase> {};

// A dry run tells, position by position, what the real run then does, and
// leaves every file as it was.
TEST_P(DryRunDescribes, WhatTheRealRunThenDoes) {
    const DescribedCase& c = GetParam();
    const std::unique_ptr<BoardFixture> board = FiveWithBackup();
    const auto before = AreaFiles(*board);
    const PlainRun dry = RunIn(*board, With(c.args, "--dry-run"));
    EXPECT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_EQ(dry.out, Named(c.says));
    EXPECT_TRUE(dry.err.empty()) << dry.err;
    EXPECT_EQ(AreaFiles(*board), before);

    const PlainRun real = RunIn(*board, c.args);
    ASSERT_EQ(real.exitCode, 0) << real.err;
    // Each row's record stands where the row says, and the count is the one told.
    const std::vector<std::uint16_t> after = IndexEntries(board->ReadWorkFile("AREAS.IDX"));
    const bool undo = c.args.front() == "undo";
    for (const std::vector<std::string>& row : Rows(dry.out, undo ? 7 : 5)) {
        SCOPED_TRACE(row[0]);
        const std::string& at = undo ? row[0] : row[1];
        const std::string& record = undo ? row[4] : row[2];
        if (at == "gone" || record == "none") continue;
        const std::uint16_t named = after.at(std::stoul(at) - 1);
        EXPECT_EQ(record, named == 0 ? std::string("empty") : std::to_string(named));
    }
    EXPECT_TRUE(Has(dry.out, "AREAS.IDX would have " + std::to_string(after.size()) + " position")) << dry.out;
    EXPECT_TRUE(Has(real.out, "AREAS.IDX now has " + std::to_string(after.size()) + " position")) << real.out;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DryRunDescribes,
    ::testing::Values(
        DescribedCase{{"insert", "4", "2"},
                      "position\tnew-position\trecord\tname\tflags\n"
                      "new\t4\tempty\t\t\n"
                      "new\t5\tempty\t\t\n"
                      "4\t6\t4\t@4\t\n"
                      "5\t7\t5\t@5\t\n"
                      "AREAS.IDX would have 7 positions.\n"},
        DescribedCase{{"insert", "6", "1"},
                      "position\tnew-position\trecord\tname\tflags\n"
                      "new\t6\tempty\t\t\n"
                      "AREAS.IDX would have 6 positions.\n"},
        DescribedCase{{"remove", "2", "3"},
                      "position\tnew-position\trecord\tname\tflags\n"
                      "2\tgone\t2\t@2\t\n"
                      "3\tgone\t3\t@3\t\n"
                      "4\tgone\t4\t@4\t\n"
                      "5\t2\t5\t@5\t\n"
                      "AREAS.IDX would have 2 positions.\n"
                      "3 records of AREAS.DAT would have no position: 2 3 4\n"},
        DescribedCase{{"remove", "1", "5"},
                      "position\tnew-position\trecord\tname\tflags\n"
                      "1\tgone\t1\t@1\t\n"
                      "2\tgone\t2\t@2\t\n"
                      "3\tgone\t3\t@3\t\n"
                      "4\tgone\t4\t@4\t\n"
                      "5\tgone\t5\t@5\t\n"
                      "AREAS.IDX would have 0 positions.\n"
                      "5 records of AREAS.DAT would have no position: 1 2 3 4 5\n"},
        // Positions 2 to 5 change, one to a record past the end; records 3 to 5
        // would lose theirs, hence --force.
        DescribedCase{{"undo", "--force"},
                      "position\trecord\tname\tflags\tnew-record\tnew-name\tnew-flags\n"
                      "2\t2\t@2\t\tempty\t\t\n"
                      "3\t3\t@3\t\t2\t@2\t\n"
                      "4\t4\t@4\t\t9\t\tpast-end\n"
                      "5\t5\t@5\t\tnone\t\t\n"
                      "AREAS.IDX would have 4 positions.\n"
                      "3 records of AREAS.DAT would have no position: 3 4 5\n"}),
    [](const ::testing::TestParamInfo<DescribedCase>& param) {
        std::string name;
        for (const std::string& arg : param.param.args)
            for (const char ch : arg)
                if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
        return name;
    });


// Who may write what: the board's directory, and its area files.
struct Access {
    const char* name;
    mode_t directory;
    mode_t files;
};

struct StopCase {
    Access access;
    std::vector<std::string> args;  // without --dry-run
};

class DryRunStops : public ::testing::TestWithParam<StopCase> {};

// Run by a user who is not the board's owner, the dry run ends as the real
// run then does: the same exit status and, where it is refused, the same
// reasons; the dry run changes nothing.
TEST_P(DryRunStops, WhereTheRealRunWould) {
    const StopCase& c = GetParam();
    const std::unique_ptr<BoardFixture> board = FiveWithBackup();
    // The directories on the way open to all, and a copy of the program
    // there: the build's own directory may be closed to others.
    const std::string dir = board->WorkDir();
    const std::string parent = std::filesystem::path(dir).parent_path().string();
    ASSERT_EQ(::chmod(parent.c_str(), 0755), 0);
    const std::string program = parent + "/areaforge";
    std::filesystem::copy_file(ProgramBinary(), program);
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    for (const char* name : {"AREAS.DAT", "AREAS.IDX", "AREAS.BAK"})
        ASSERT_EQ(::chmod((dir + "/" + name).c_str(), c.access.files), 0);
    ASSERT_EQ(::chmod(dir.c_str(), c.access.directory), 0);
    const auto before = AreaFiles(*board);
    const auto run = [&](const std::vector<std::string>& args) {
        return RunWithoutTerminal(program, args, board->Env(), dir);
    };
    PlainRun dry, real;
    std::map<std::string, Bytes> afterDry;
    const std::string failed = testing::InAnotherUsersProcess([&]() -> std::string {
        dry = run(With(c.args, "--dry-run"));
        afterDry = AreaFiles(*board);
        real = run(c.args);
        std::ostringstream said;
        said << "dry run: exit " << dry.exitCode << "\n" << dry.err << "real run: exit " << real.exitCode << "\n"
             << real.err;
        if (afterDry != before) return "the dry run changed the files\n" + said.str();
        if (dry.exitCode != real.exitCode) return said.str();
        if (real.exitCode != 0 && dry.err != real.err) return said.str();
        if (real.exitCode == 0 && !dry.err.empty()) return said.str();
        return "";
    });
    EXPECT_EQ(failed, "");
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
}

// Read-only for the user: every change is refused. A directory the user
// may not change, with files the user may write: each file is written
// where it stands where it can be. Open to all: every change is made.
constexpr Access kReadOnly{"ReadOnly", 0755, 0644};
constexpr Access kFixedNames{"FixedNames", 0755, 0666};
constexpr Access kOpen{"Open", 0777, 0666};

INSTANTIATE_TEST_SUITE_P(
    Table, DryRunStops,
    ::testing::Values(StopCase{kReadOnly, {"insert", "2", "1"}}, StopCase{kReadOnly, {"remove", "2", "1"}},
                      StopCase{kReadOnly, {"undo", "--force"}}, StopCase{kReadOnly, {"create", "A"}},
                      StopCase{kFixedNames, {"insert", "2", "1"}}, StopCase{kFixedNames, {"remove", "2", "1"}},
                      StopCase{kFixedNames, {"undo", "--force"}}, StopCase{kFixedNames, {"create", "A"}},
                      StopCase{kOpen, {"insert", "2", "1"}}, StopCase{kOpen, {"undo", "--force"}},
                      StopCase{kOpen, {"create", "A"}}),
    [](const ::testing::TestParamInfo<StopCase>& param) {
        return std::string(param.param.access.name) + "_" + param.param.args.front();
    });

// While another copy holds the board lock, a dry run is refused as the real
// run is, and says so.
TEST(CommandDryRuns, WaitForTheBoardAsTheRealRunDoes) {
    const std::unique_ptr<BoardFixture> board = FiveWithBackup();
    const int file = ::open((board->WorkDir() + "/AREAS.DAT").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(file, 0);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t{1} << 62;
    fl.l_len = 1;
    ASSERT_EQ(::fcntl(file, F_OFD_SETLK, &fl), 0);
    const auto before = AreaFiles(*board);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"insert", "1", "1"}, {"remove", "1", "1"}, {"undo", "--force"}, {"create", "A"}}) {
        SCOPED_TRACE(args.front());
        const PlainRun dry = RunIn(*board, With(args, "--dry-run"));
        const PlainRun real = RunIn(*board, args);
        EXPECT_NE(real.exitCode, 0);
        EXPECT_EQ(dry.exitCode, real.exitCode) << dry.err;
        EXPECT_EQ(dry.err, real.err);
        EXPECT_TRUE(Has(dry.err, "Another copy is changing the board")) << dry.err;
    }
    EXPECT_EQ(AreaFiles(*board), before);
    ::close(file);
}

// A board on a file system mounted read-only: every dry run is refused as
// its real run is, with the system's reason. Needs the right to mount (the
// tests' root); skipped without it.
TEST(CommandDryRuns, OnAReadOnlyMountAreRefusedAsTheRealRun) {
    const std::unique_ptr<BoardFixture> board = FiveWithBackup();
    const std::string mountPoint = board->Root() + "/mounted";
    ASSERT_EQ(::mkdir(mountPoint.c_str(), 0755), 0);
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount a file system here: " << std::strerror(errno);
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{mountPoint};
    for (const char* name : {"AREAS.DAT", "AREAS.IDX", "AREAS.BAK"})
        testing::WriteBytes(mountPoint + "/" + name, board->ReadWorkFile(name));
    ASSERT_EQ(::mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"insert", "1", "1"}, {"remove", "1", "1"},
                                                 {"undo", "--force"}, {"create", "A"}}) {
        SCOPED_TRACE(args.front());
        const PlainRun dry = RunWithoutTerminal(With(args, "--dry-run"), board->Env(), mountPoint);
        const PlainRun real = RunWithoutTerminal(args, board->Env(), mountPoint);
        EXPECT_EQ(real.exitCode, 1) << real.err;
        EXPECT_EQ(dry.exitCode, real.exitCode) << dry.err;
        EXPECT_EQ(dry.err, real.err);
        EXPECT_TRUE(Has(dry.err, "Read-only file system")) << dry.err;
    }
}

}  // namespace
}  // namespace af::e2e
