// The real console: the 80x25 grid and the keyboard on the terminal, through
// ncursesw (terminfo, key decoding, output optimisation).
//
// The program keeps the normal screen, not the terminal's alternate one, so
// that its closing screen stays readable above the shell prompt once it ends.
// The grid is always 80x25; a smaller terminal shows a notice to enlarge it
// instead of a torn screen, and the screen comes back whole when it fits again.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/locale_text.h"
#include "platform/terminal/colour_scheme.h"
#include "platform/terminal/hangup.h"
#include "platform/terminal/key_arrivals.h"
#include "platform/terminal/key_decoding.h"

struct screen;  // curses' SCREEN

namespace af::platform::terminal {

// No screen can be drawn on this terminal, for the reason given.
struct TerminalUnavailable : std::runtime_error {
    enum class Reason {
        kTypeUnset,         // TERM is not set, or empty
        kTypeUnknown,       // terminfo does not know the type
        kCannotPlaceCursor, // the type cannot address the cursor (dumb, hard-copy)
        kNoDatabase,        // no terminfo database is found at all
        kCannotSetUp,       // the system refused what curses needs (a descriptor, memory): `error` says why
    };
    explicit TerminalUnavailable(Reason why, int systemError = 0)
        : std::runtime_error("terminal unavailable"), reason(why), error(systemError) {}
    Reason reason;
    int error;  // the errno value of kCannotSetUp; 0 where the system said nothing
};

// The lines of the notice shown instead of the grid on a terminal of this
// many columns and rows, too small for it.
using SizeNotice = std::function<std::vector<std::string>(int cols, int rows)>;

class NcursesTerminal final : public Console, public KeyInput {
public:
    // While the notice stands, every key is dropped but this one (Ctrl-C),
    // which ends the program through its normal end (EndRequested).
    static constexpr std::uint8_t kEndKey = 3;
    // Ctrl-L is no key of the program's: it draws the whole screen again.
    static constexpr std::uint8_t kRedrawKey = 12;
    // Ctrl-Z, which the raw terminal sends as a character, stops the
    // program as a job of its shell (as SIGTSTP does); `fg` brings it back.
    static constexpr std::uint8_t kSuspendKey = 26;

    // Takes over the terminal on standard input and output. Throws
    // TerminalUnavailable when TERM names no terminal that can show a screen.
    explicit NcursesTerminal(SizeNotice notice);
    // Hands the terminal back: the screen as it stands, the cursor visible
    // where the program placed it, normal colours and modes.
    ~NcursesTerminal() override;
    NcursesTerminal(const NcursesTerminal&) = delete;
    NcursesTerminal& operator=(const NcursesTerminal&) = delete;

    bool IsColour() const override { return colours_.Depth() != ColourDepth::kNone; }
    void Tone(int hertz, int milliseconds) override;
    void Present() override;
    void PresentThrottled() override;
    BiosKey ReadKey() override;
    void FlushKeys() override;
    void DiscardKeptKeys() override;
    void DiscardPaste() override;
    std::vector<KeypadStandIn> KeypadStandIns() const override { return keypadStandIns_; }
    // Standard output goes through a pipe that every update and key wait
    // empties into `toScreen`; the terminal's own descriptor stays curses'.
    // Handed back or suspended, standard output is the terminal again.
    void RouteStandardOutput(std::function<void(std::string_view)> toScreen) override;

    // Hands the terminal to another program in its normal state (the screen
    // stays, the cursor visible where it was placed) and takes it back with a
    // full repaint, in the program's modes.
    void Suspend();
    void Resume();

private:
    enum class InputKind { kNone, kIgnored, kKey, kResize, kPasteStart, kPasteEnd };
    struct Input {
        InputKind kind = InputKind::kNone;
        BiosKey key;
    };

    // The steps of taking over the terminal, in their order.
    void OpenOutput();
    void StartCurses();
    void StayOnNormalScreen();
    void SetUpColours();

    Input TakeInput();
    Input TakeEscape();
    void SkipEscapeSequence(char32_t introducer);
    // Takes all the terminal has sent; true when there was anything.
    bool TakeAllInput(bool waitedFor);
    void ChoosePasteBrackets();
    void BracketPastes(bool on);
    // Waits for input (-1: however long); false when the time ran out.
    bool WaitForInput(int timeoutMs);
    void Draw(bool handingBack);
    void DrawGrid(int rows, int cols);
    void DrawNotice(int height, int width);
    void ChooseGlyphs(const OutputCharset& charset);
    bool TooSmall() const;
    void ActOnSignals();
    void StopAsShellJob();
    void RequestEnd();
    void ShowCursor(bool visible, int row, int col);
    void ForgetShown();
    // `cursorAtBottom`: on the terminal's last row, for the shell's lines
    // that follow, rather than where the program placed it.
    void HandBack(bool cursorAtBottom = false);
    // The terminal in the program's modes again, the screen drawn whole.
    void TakeBack();
    void TakeSizeAgain();
    void RouteToPipe();
    void TakeStandardOutput();
    // Sends a terminfo string straight to the terminal.
    void SendCapability(const char* name);
    void NoteInsert(const BiosKey& key);

    SizeNotice notice_;
    ::screen* screen_ = nullptr;
    std::FILE* out_ = nullptr;  // the terminal, as curses writes it
    // The pipe standard output goes to while it is routed to the screen.
    int outputRead_ = -1, outputWrite_ = -1;
    bool routed_ = false;
    std::function<void(std::string_view)> toScreen_;
    // A byte of the grid as it goes out: a wide glyph when `wide` is set,
    // else `narrow` (ASCII, or a character of the line-drawing set).
    struct ShownGlyph {
        wchar_t wide = 0;
        std::uint32_t narrow = ' ';  // a curses chtype
    };
    std::array<ShownGlyph, 256> glyphs_{};
    ColourScheme colours_{ColourDepth::kNone, 0};
    ExtraKeyCodes extraKeys_;
    std::vector<KeypadStandIn> keypadStandIns_;
    // The switch of bracketed paste on this terminal; empty where it has none.
    struct PasteBrackets {
        std::string on, off;
    };
    PasteBrackets pasteBrackets_;
    KeyArrivals arrivals_;

    // What the terminal shows of the grid (character, attribute), to send
    // only changed cells to curses.
    std::array<std::uint16_t, kScreenCols * kScreenRows> shown_{};
    bool shownValid_ = false;
    bool showingNotice_ = false;
    int cursorState_ = -1;  // curses' cursor visibility as last set
    bool suspended_ = false;
    bool ending_ = false;  // EndRequested has been thrown
    // The counts of SIGTSTP and SIGCONT acted on (job_control.h).
    long stopsSeen_ = 0, continuesSeen_ = 0;

    std::chrono::steady_clock::time_point lastPresent_{};
    std::chrono::steady_clock::time_point toneUntil_{};
};

// Standard input and output are both terminals.
bool StdIoIsTerminal();

}  // namespace af::platform::terminal
