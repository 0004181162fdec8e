#include "toolkit_fixture.h"

namespace af::screen {

using testing::Ch;
using testing::Ext;
using testing::ToolkitTest;
using testing::kScanF4;
using testing::kScanF7;
using testing::kScanF9;

namespace {

using Keyboard = ToolkitTest;
namespace scan = platform::scan;

TEST_F(Keyboard, KeyCodes) {
    struct Case {
        platform::BiosKey key;
        KeyCode code;
    } cases[] = {
        {Ch('a'), 'a'},
        {{0xE1, 0x00}, 0xE1},  // a high character is the character itself
        {Ch('\b'), 8},
        {Ch('\t'), 9},
        {Ch('\r'), 13},
        {Ch('\x1b'), 27},
        {{0, 0}, 3},  // Ctrl-Break
        {Ext(scan::kShiftTab), key::kShiftTab},
        {Ext(scan::kF1), key::kF1},
        {Ext(kScanF4), 190},
        {Ext(kScanF7), 193},
        {Ext(kScanF9), 195},
        {Ext(scan::kF10), key::kF10},
        {Ext(scan::kHome), key::kHome},
        {Ext(scan::kDel), key::kDel},
        {Ext(scan::kCtrlLeft), key::kCtrlLeft},
        {Ext(scan::kCtrlRight), key::kCtrlRight},
        {Ext(127), 255},
    };
    for (const auto& c : cases) {
        script.Add(c.key, false);
        EXPECT_EQ(tk.ReadKeyCode(), c.code) << int{c.key.ch} << '/' << int{c.key.scan};
    }
}

TEST_F(Keyboard, ReadKeyCodeDiscardsKeysTypedAhead) {
    script.Ahead(Ch('x')).Ahead(Ext(scan::kF1)).Char('y');
    EXPECT_EQ(tk.ReadKeyCode(), 'y');
    EXPECT_EQ(script.keysFlushed, 2);
    EXPECT_TRUE(script.Empty());
}

TEST_F(Keyboard, ScanCodesAbove127AreSkippedWithoutAnotherFlush) {
    // The key after the skipped one counts as typed ahead: a second flush
    // would lose it.
    script.Extended(scan::kCtrlPgUp).Ahead(Ch('z'));
    EXPECT_EQ(tk.ReadKeyCode(), 'z');
    script.Extended(200).Extended(scan::kCtrlPgUp).Ahead(Ext(scan::kDown));
    EXPECT_EQ(tk.ReadKeyCode(), key::kDown);
    EXPECT_EQ(script.keysFlushed, 0);
}

TEST_F(Keyboard, WaitAnyKeyTakesExactlyOneFreshKey) {
    script.Ahead(Ch('a')).Extended(scan::kF1).Char('b');
    tk.WaitAnyKey();
    EXPECT_EQ(script.keysFlushed, 1);
    EXPECT_EQ(script.keysRead, 1);
    EXPECT_EQ(tk.ReadKeyCode(), 'b');
}

TEST_F(Keyboard, TheScreenIsPresentedBeforeEveryBlockingRead) {
    script.Char('a').Char('b');
    tk.ReadKeyCode();
    tk.WaitAnyKey();
    ASSERT_EQ(keys.presentsAtRead.size(), 2u);
    EXPECT_GE(keys.presentsAtRead[0], 1);
    EXPECT_GT(keys.presentsAtRead[1], keys.presentsAtRead[0]);
}

TEST_F(Keyboard, InsertToggle) {
    keys.SetInsertToggle(true);
    EXPECT_FALSE(tk.OverwriteMode());
    tk.InsertModeOff();
    EXPECT_TRUE(tk.OverwriteMode());
    // Ins typed while the program was busy is discarded, but the toggle saw it.
    script.Ahead(Ext(scan::kIns)).Char('q');
    EXPECT_EQ(tk.ReadKeyCode(), 'q');
    EXPECT_FALSE(tk.OverwriteMode());
    script.Extended(scan::kIns);
    EXPECT_EQ(tk.ReadKeyCode(), 128 + scan::kIns);
    EXPECT_TRUE(tk.OverwriteMode());
}

// A burst that came while the program waited arrives whole, however often
// it reads, until a box or a screen comes: that answers only keys typed once
// it is seen, and so does the field it leaves behind.
TEST_F(Keyboard, ABurstArrivesWholeUntilANewBoxOrScreen) {
    const struct {
        const char* name;
        void (*change)(Toolkit&);
        bool discards;
    } cases[] = {
        {"nothing new", [](Toolkit&) {}, false},
        {"text written", [](Toolkit& t) { t.WriteAt(0, 0, 0x07, "text"); }, false},
        {"a box opened", [](Toolkit& t) { t.OpenShadowWindow(10, 10, 30, 12); }, true},
        {"a box closed", [](Toolkit& t) { t.CloseSaved(true); }, true},
        {"a screen saved", [](Toolkit& t) { t.SaveRect(0, 0, 79, 24); }, true},
        {"the screen cleared", [](Toolkit& t) { t.ClearScreen(); }, true},
    };
    tk.OpenShadowWindow(1, 1, 20, 5);  // for the box to close
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script.Char('a').BurstText("bc").Burst(Ext(scan::kIns)).Char('d');
        const bool insert = tk.Keys().InsertToggle();
        EXPECT_EQ(tk.ReadKeyCode(), 'a');
        c.change(tk);
        if (c.discards) {
            EXPECT_EQ(tk.ReadKeyCode(), 'd');
            EXPECT_NE(tk.Keys().InsertToggle(), insert) << "a dropped Ins still flips the toggle";
        } else {
            EXPECT_EQ(tk.ReadKeyCode(), 'b');
            EXPECT_EQ(tk.ReadKeyCode(), 'c');
            EXPECT_EQ(tk.ReadKeyCode(), 128 + scan::kIns);
            EXPECT_EQ(tk.ReadKeyCode(), 'd');
        }
        EXPECT_TRUE(script.Empty());
    }
}

// Outside a field a paste is no key: it never answers a box, moves on a
// menu or opens anything, however it is bundled.
TEST_F(Keyboard, PastedKeysAreNoKeysOutsideAField) {
    script.Char('a').Pasted("\rx").Add({0, scan::kF10, true}, false).Char('y');
    EXPECT_EQ(tk.ReadKeyCode(), 'a');
    EXPECT_EQ(tk.ReadKeyCode(), 'y');
    script.Add({'z', 0, true}, false).Add({'\r', 0, true}, false).Char(' ').Char('q');
    tk.WaitAnyKey();
    EXPECT_EQ(tk.ReadKeyCode(), 'q');
}

}  // namespace
}  // namespace af::screen
