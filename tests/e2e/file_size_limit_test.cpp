// A limit on the size of files (ulimit -f) is a write failure like any
// other: the command is told so with the cause, is not killed by the
// kernel's signal in the middle of a batch, and leaves the board whole.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>

#include "board_fixture.h"
#include "pty_harness.h"

namespace af::e2e {
namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The limit for the processes this one starts from now on, until it goes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &before_);
        const rlimit limited{bytes, before_.rlim_max};
        ok_ = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &before_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool Ok() const { return ok_; }

private:
    rlimit before_{};
    bool ok_ = false;
};

TEST(FileSizeLimit, CreationHitsItAsAWriteFailureAndTheBoardStaysWhole) {
    BoardFixture board(Makeboard{{"--areas", "40", "--groups", "1", "--kind3-ratio", "1", "--area-file", "3",
                                  "--index", "3"}});
    const std::size_t records = board.ReadWorkFile("AREAS.DAT").size();
    PlainRun run;
    {
        // Room for one record more and part of a second.
        const FileSizeLimit limit(records + 300);
        ASSERT_TRUE(limit.Ok());
        run = RunWithoutTerminal({"create", "A"}, board.Env(), board.WorkDir());
    }
    EXPECT_EQ(run.exitCode, 1) << "killed by signal " << -run.exitCode << "\n" << run.err;
    EXPECT_TRUE(Has(run.err, "File too large")) << run.err;
    EXPECT_TRUE(Has(run.out, "1 area made\n")) << run.out;
    const PlainRun check = RunWithoutTerminal({"check"}, board.Env(), board.WorkDir());
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    EXPECT_EQ(board.ReadWorkFile("AREAS.DAT").size(), records + 224);
}

}  // namespace
}  // namespace af::e2e
