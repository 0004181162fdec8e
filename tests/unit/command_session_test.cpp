#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>

#include "board/file_services.h"
#include "cli/command_session.h"
#include "files/outcome.h"
#include "map_environment.h"
#include "simulated_file_system.h"

namespace af::cli {
namespace {

class CommandSessionTest : public ::testing::Test {
protected:
    testing::SimulatedFileSystem disk;
    board::FileServices fs{disk};
    testing::MapEnvironment env;
    std::ostringstream out, err;
    CommandContext context{fs, env, "/board", out, err};
    CommandSession session{context};
};

// The notices operations tell stand in the report in the order told; one
// with a cause is its cause's failure line, once, even where the run kept
// that cause too.
TEST_F(CommandSessionTest, ToldNoticesStandInOrderAndACauseIsToldOnce) {
    const files::FailureCause full{"Cannot write AREAS.IDX", "AREAS.IDX", ENOSPC};
    const files::FailureCause other{"Cannot read AREAS.DAT", "AREAS.DAT", EIO};
    session.Files().AddCause(full);
    session.Files().AddCause(other);
    files::Outcome outcome{files::Ending::kStopped, {}};
    outcome.Tell({"Second", true}).Tell({"Not written", false, full});
    session.Tell(files::EndedWith(files::Ending::kRefused, {"First"}));
    session.Tell(outcome);
    session.Tell(files::EndedWith(files::Ending::kRefused, {"Last"}));
    session.Report(false);
    EXPECT_TRUE(out.str().empty()) << out.str();
    EXPECT_EQ(err.str(), "areaforge: First\nareaforge: Second\n" + files::FailureLine(full, "/board") +
                             "areaforge: Last\n" + files::FailureLine(other, "/board"));

    // Done: every text on standard output, and nothing kept from before.
    err.str({});
    session.Tell(outcome);
    session.Report(true);
    EXPECT_EQ(out.str(), "Second\nNot written\n");
    EXPECT_TRUE(err.str().empty()) << err.str();
}

}  // namespace
}  // namespace af::cli
