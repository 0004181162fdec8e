/*
 * Steps a Spinner through a full cycle and compares the screen after each call: every fifth call
 * up to the 40th draws the next of eight faces in the bottom right cell.
 */
#include "screen/spinner.h"

#include "toolkit_fixture.h"

namespace af::screen {

using testing::ToolkitTest;

namespace {

using SpinnerSteps = ToolkitTest;

TEST_F(SpinnerSteps, TurnsEveryFifthStepThroughOneCycle) {
    PaintPattern();
    tk.PutCell(79, 24, 'x', 0x07);
    const auto before = console.Cells();
    const std::string faces = "|/-\\|/-\\";
    Spinner spinner;
    ASSERT_EQ(spinner.count, 1);
    std::uint8_t shown = 'x';
    for (int call = 1; call <= 44; ++call) {
        SCOPED_TRACE(call);
        spinner.Step(tk);
        if (call % 5 == 0 && call <= 40) {
            shown = static_cast<std::uint8_t>(faces[static_cast<std::size_t>(call / 5 - 1)]);
            EXPECT_EQ(testing::Cells(console).Attr(79, 24), 0x0E);
        }
        ASSERT_EQ(testing::Cells(console).Char(79, 24), shown);
        // Only the activity cell ever changes.
        for (std::size_t i = 0; i < before.size() - 2; ++i) ASSERT_EQ(console.Cells()[i], before[i]) << i;
    }
    EXPECT_EQ(shown, '\\');
    // The cycle takes 44 calls, not 40: the last four draw nothing before the count is back at 1.
    EXPECT_EQ(spinner.count, 1);
    spinner.Step(tk);
    EXPECT_EQ(spinner.count, 2);
}

}  // namespace
}  // namespace af::screen
