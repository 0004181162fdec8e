// The grid, cursor, keys and tone on an ncursesw terminal.
#define NCURSES_NOMACROS
#include "platform/terminal/ncurses_terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cwchar>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "platform/cp437.h"
#include "platform/locale_text.h"
#include "platform/terminal/job_control.h"
#include "platform/terminal/screen_refusal.h"

namespace af::platform::terminal {
namespace {

using Clock = std::chrono::steady_clock;

// A paste still open after this long without input has ended.
constexpr int kPasteGapMs = 500;
// PresentThrottled updates the terminal at most this often (25 per second).
constexpr auto kThrottle = std::chrono::milliseconds(40);
// A tone asked for while the previous one would still sound is merged into it.
constexpr auto kShortestTone = std::chrono::milliseconds(100);


std::string TerminfoString(const char* name) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
    return value;
}

// A terminfo string as the terminal takes it, its padding left out (no
// terminal of today needs the delays).
std::string WithoutPadding(const std::string& capability) {
    std::string out;
    for (std::size_t i = 0; i < capability.size(); ++i) {
        if (capability.compare(i, 2, "$<") == 0) {
            const std::size_t end = capability.find('>', i);
            if (end != std::string::npos) {
                i = end;
                continue;
            }
        }
        out += capability[i];
    }
    return out;
}

int DiscardOutput(int) { return 0; }

// The sequence curses knows the key code by begins with Esc.
bool BeginsWithEscape(int keyCode) {
    char* sequence = keybound(keyCode, 0);
    const bool escape = sequence == nullptr || sequence[0] == '\x1b';
    std::free(sequence);
    return escape;
}

bool NoColourRequested() {
    const char* v = std::getenv("NO_COLOR");
    return v != nullptr && *v != '\0';
}

// Before curses starts, so that it installs no handlers of its own for
// these: SIGHUP, SIGTERM and SIGINT end the program in order, and curses'
// own suspension by SIGTSTP would switch the terminal to its alternate
// screen on the way back; the program stops and continues by its own.
void KeepSignalsFromCurses() {
    InstallHangupHandlers();
    InstallJobControlHandlers();
}

void RequireTerminalType() {
    const char* type = std::getenv("TERM");
    if (type == nullptr || *type == '\0') throw TerminalUnavailable(TerminalUnavailable::Reason::kTypeUnset);
}

// Keys arrive as they are typed, unechoed, and are read without waiting.
void SetInputModes() {
    raw();  // Ctrl-C, Ctrl-Z and Ctrl-\ arrive as characters 3, 26 and 28
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);  // the blocking wait is WaitForInput's poll
    scrollok(stdscr, FALSE);
    set_escdelay(EscapeDelayMs(std::getenv("ESCDELAY")));
}

}  // namespace

NcursesTerminal::NcursesTerminal(SizeNotice notice) : notice_(std::move(notice)) {
    // The locale decides which glyphs go out as characters and which as stand-ins.
    AdoptEnvironmentCharset();
    const OutputCharset charset;
    KeepSignalsFromCurses();
    stopsSeen_ = StopRequests();
    continuesSeen_ = Continues();
    RequireTerminalType();
    OpenOutput();
    StartCurses();
    ChooseGlyphs(charset);
    StayOnNormalScreen();
    SetInputModes();
    SetUpColours();
    extraKeys_ = DefineExtraKeys();
    keypadStandIns_ = FindKeypadStandIns(extraKeys_);
    ChoosePasteBrackets();
    BracketPastes(true);
}

NcursesTerminal::~NcursesTerminal() {
    if (!suspended_) HandBack();
    delscreen(screen_);
    std::fclose(out_);
    for (int fd : {outputRead_, outputWrite_})
        if (fd >= 0) close(fd);
}

// --- Taking over the terminal ---------------------------------------------

// Curses writes to a descriptor of its own, so that standard output can go
// to the screen stream (RouteStandardOutput) and the terminal stays the
// terminal's.
void NcursesTerminal::OpenOutput() {
    const int terminal = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    out_ = terminal >= 0 ? fdopen(terminal, "w") : nullptr;
    if (out_ == nullptr) {
        const int error = errno;
        if (terminal >= 0) close(terminal);
        throw TerminalUnavailable(TerminalUnavailable::Reason::kCannotSetUp, error);
    }
}

void NcursesTerminal::StartCurses() {
    // The size is the terminal's own, as the kernel tells it: LINES and
    // COLUMNS left over in the environment (an ssh or a shell that set them
    // once) must not stand for a size the terminal does not have. Where they
    // are set, curses writes the real size into them.
    use_tioctl(TRUE);
    errno = 0;
    screen_ = newterm(nullptr, out_, stdin);
    if (screen_ == nullptr) {
        const TerminalUnavailable why = WhyNoScreen(fileno(out_), errno);
        std::fclose(out_);
        throw why;
    }
    // A terminal that cannot place the cursor would get the whole grid as
    // one stream of text. Nothing has been sent to it yet; its modes, which
    // curses has just changed, go back as they were.
    if (TerminfoString("cup").empty()) {
        reset_shell_mode();
        delscreen(screen_);
        std::fclose(out_);
        throw TerminalUnavailable(TerminalUnavailable::Reason::kCannotPlaceCursor);
    }
}

// Curses has just queued the switch to the alternate screen. It goes out
// with an empty update, the switch back follows at once, before anything is
// drawn, and the first real update clears the normal screen: the terminal
// stays on its normal screen. Curses is never ended or suspended through
// endwin(), which would send the pair again (see HandBack).
void NcursesTerminal::StayOnNormalScreen() {
    if (TerminfoString("rmcup").empty()) return;
    refresh();
    SendCapability("rmcup");
    clearok(curscr, TRUE);
}

void NcursesTerminal::SetUpColours() {
    if (!has_colors() || NoColourRequested()) return;
    start_color();
    const int pairs = std::min(COLOR_PAIRS, 32767);
    colours_ = ColourScheme(DepthFor(COLORS, pairs, false), pairs);
    // No cell of the grid is drawn in the terminal's own colours, which may
    // be dark on light. Where a pair is left for light grey on black, pair 0
    // stays the terminal's own: curses puts the pen back in pair 0 after
    // every update, and resetting to the terminal's colours costs less than
    // sending light grey on black each time. Elsewhere pair 0 is light grey
    // on black, sent as such.
    if (colours_.Depth() != ColourDepth::kNone) {
        if (colours_.FirstPair() > 0) use_default_colors();
        else assume_default_colors(colours_.CursesColour(7), colours_.CursesColour(0));
    }
    for (int i = 0; i < colours_.PairCount(); ++i) {
        const auto pair = static_cast<short>(colours_.FirstPair() + i);
        if (pair == 0) continue;
        int fg = 0, bg = 0;
        colours_.PairColours(pair, fg, bg);
        // Direct colours are numbers far past a short's range.
        init_extended_pair(pair, fg, bg);
    }
}

// --- Screen ---------------------------------------------------------------

void NcursesTerminal::Present() {
    ActOnSignals();
    if (suspended_) return;
    TakeStandardOutput();
    Draw(false);
    lastPresent_ = Clock::now();
}

void NcursesTerminal::PresentThrottled() {
    ActOnSignals();
    if (Clock::now() - lastPresent_ >= kThrottle) Present();
}

void NcursesTerminal::Draw(bool handingBack) {
    // Curses learns of a new terminal size while it updates; a size that
    // changed meanwhile gets a second, whole drawing at once.
    for (int pass = 0; pass < 2; ++pass) {
        const int height = LINES, width = COLS;
        if ((height >= kScreenRows && width >= kScreenCols) || handingBack) {
            DrawGrid(std::min(height, kScreenRows), std::min(width, kScreenCols));
            const bool cursorOn = CursorVisible() && CursorRow() < height && CursorCol() < width;
            if (cursorOn || !handingBack) {
                ShowCursor(cursorOn, CursorRow(), CursorCol());
            } else {
                // Handed back with the cursor hidden: it shows below the grid's last row.
                ShowCursor(true, std::min(height, kScreenRows) - 1, 0);
            }
        } else {
            DrawNotice(height, width);
        }
        if (height == LINES && width == COLS) return;
        ForgetShown();
    }
}

void NcursesTerminal::DrawGrid(int rows, int cols) {
    if (showingNotice_ || !shownValid_) {
        erase();
        showingNotice_ = false;
    }
    const CellGrid& cells = Cells();
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            const std::size_t at = static_cast<std::size_t>(row * kScreenCols + col);
            const std::uint8_t ch = cells[at * 2];
            const std::uint8_t attr = cells[at * 2 + 1];
            const auto both = static_cast<std::uint16_t>(ch | attr << 8);
            if (shownValid_ && shown_[at] == both) continue;
            shown_[at] = both;

            const CellLook look = colours_.Look(attr);
            attr_t attrs = A_NORMAL;
            if (look.bold) attrs |= A_BOLD;
            if (look.reverse) attrs |= A_REVERSE;
            const ShownGlyph& glyph = glyphs_[look.blank ? ' ' : ch];
            if (glyph.wide != 0) {
                const wchar_t text[2] = {glyph.wide, L'\0'};
                cchar_t cell;
                setcchar(&cell, text, attrs, look.pair, nullptr);
                mvadd_wch(row, col, &cell);
            } else {
                mvaddch(row, col, static_cast<chtype>(glyph.narrow) | attrs | static_cast<chtype>(COLOR_PAIR(look.pair)));
            }
        }
    }
    shownValid_ = rows == kScreenRows && cols == kScreenCols;
}

void NcursesTerminal::DrawNotice(int height, int width) {
    erase();
    showingNotice_ = true;
    shownValid_ = false;
    const std::vector<std::string> lines = notice_(width, height);
    const int count = static_cast<int>(lines.size());
    const int top = std::max(0, (height - count) / 2);
    for (int i = 0; i < count && top + i < height; ++i) {
        const std::string& text = lines[static_cast<std::size_t>(i)];
        const int shown = std::min(static_cast<int>(text.size()), width);
        mvaddnstr(top + i, std::max(0, (width - shown) / 2), text.data(), shown);
    }
    ShowCursor(false, 0, 0);
}

// Every byte's glyph as this terminal in this locale can show it. In UTF-8
// the Unicode glyph. Otherwise box lines, shades and the block through the
// terminal's line-drawing set where terminfo names one, other glyphs in the
// locale's character set where it shows them, then the line-drawing set, and
// an ASCII stand-in for the rest.
void NcursesTerminal::ChooseGlyphs(const OutputCharset& charset) {
    static_assert(sizeof(chtype) <= sizeof(ShownGlyph::narrow));
    const bool utf8 = charset.IsUtf8();
    // Pairs of the set's letter and the terminal's own character. A letter
    // whose character is a C1 byte would reach the terminal as a control.
    const std::string acsc = TerminfoString("acsc");
    auto inSet = [&acsc](char letter) {
        for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
            const auto shown = static_cast<unsigned char>(acsc[i + 1]);
            if (acsc[i] == letter) return shown < 0x80 || shown > 0x9F;
        }
        return false;
    };
    for (int code = 0; code < 256; ++code) {
        const auto byte = static_cast<std::uint8_t>(code);
        ShownGlyph& glyph = glyphs_[byte];
        const auto unicode = static_cast<wchar_t>(Cp437ToUnicode(byte));
        glyph.narrow = static_cast<unsigned char>(Cp437ToAscii(byte));
        if (utf8) {
            glyph.wide = unicode;
            continue;
        }
        const bool inCharset = charset.Shows(static_cast<char32_t>(unicode)) && wcwidth(unicode) == 1;
        const char letter = Cp437LineDrawing(byte);
        const bool lineDrawing = letter != '\0' && inSet(letter);
        if (lineDrawing && (Cp437IsBoxGlyph(byte) || !inCharset))
            glyph.narrow = static_cast<std::uint32_t>(NCURSES_ACS(letter));
        else if (inCharset)
            glyph.wide = unicode;
    }
}

// The size curses knows, which it brings up to date before it hands on a
// resize or a key behind one.
bool NcursesTerminal::TooSmall() const { return LINES < kScreenRows || COLS < kScreenCols; }

void NcursesTerminal::ShowCursor(bool visible, int row, int col) {
    // Hidden before the update, shown after it, so it never flashes about.
    if (!visible && cursorState_ != 0) cursorState_ = curs_set(0) == ERR ? cursorState_ : 0;
    leaveok(stdscr, visible ? FALSE : TRUE);
    if (visible) move(row, col);
    refresh();
    if (visible && cursorState_ != 1) cursorState_ = curs_set(1) == ERR ? cursorState_ : 1;
}

void NcursesTerminal::ForgetShown() {
    shownValid_ = false;
    clearok(curscr, TRUE);
    // Nor is the pen known any more (it was handed back in the terminal's
    // own colours): curses is made to believe it bold, so that the next
    // update sets the colours of every cell again, light grey on black too.
    vid_puts(A_BOLD, 0, nullptr, DiscardOutput);
}

// The safe points of the signals: a hangup ends the run at once, a
// termination through the closing screen, whose drawing it must let pass.
void NcursesTerminal::ActOnSignals() {
    ThrowIfHangup();
    if (TerminationArrived()) RequestEnd();
    if (StopRequests() != stopsSeen_) StopAsShellJob();
    if (Continues() != continuesSeen_) {
        continuesSeen_ = Continues();
        // Stopped by another (SIGSTOP): whoever had the terminal meanwhile,
        // the shell, left it in its own modes, and its lines over the screen.
        if (!suspended_) TakeBack();
    }
}

// Ctrl-Z or SIGTSTP: the terminal handed back as a shell expects to find
// it, with the cursor on its last row; the process stopped until the shell
// continues it; then the terminal taken again and the screen drawn whole.
void NcursesTerminal::StopAsShellJob() {
    stopsSeen_ = StopRequests();
    if (suspended_) return;  // the command processor's wait stops with it
    DiscardKeptKeys();
    HandBack(true);
    suspended_ = true;
    StopAsJob();
    Resume();
}

void NcursesTerminal::RequestEnd() {
    if (ending_) return;
    ending_ = true;
    throw EndRequested();
}

void NcursesTerminal::Tone(int /*hertz*/, int milliseconds) {
    // The terminal has one sound, its bell, of its own length.
    const auto now = Clock::now();
    if (now < toneUntil_) return;
    beep();
    toneUntil_ = now + std::max<Clock::duration>(std::chrono::milliseconds(milliseconds), kShortestTone);
}

// --- Handing the terminal over --------------------------------------------

// The terminal in its normal state, without endwin(): that would switch to
// the alternate screen and back again around every suspension. What endwin
// would do is done here: the screen as it stands with the cursor where the
// program placed it (curses leaves normal colours behind after every
// update), the keypad in its normal mode and the tty modes of the shell.
void NcursesTerminal::HandBack(bool cursorAtBottom) {
    TakeStandardOutput();
    BracketPastes(false);
    if (cursorAtBottom) {
        Draw(false);
        ShowCursor(true, LINES - 1, 0);
    } else {
        Draw(true);
    }
    // Curses leaves the pen in pair 0, light grey on black: what comes
    // after the program gets the terminal's own colours.
    SendCapability("sgr0");
    if (IsColour()) SendCapability("op");
    reset_shell_mode();  // also the keypad's normal mode
    if (routed_) {
        dup2(fileno(out_), STDOUT_FILENO);  // what follows the program writes to the terminal itself
        routed_ = false;
    }
}

// --- Standard output --------------------------------------------------------

void NcursesTerminal::RouteStandardOutput(std::function<void(std::string_view)> toScreen) {
    if (!toScreen) {
        TakeStandardOutput();
        toScreen_ = {};
        if (routed_ && !suspended_) {
            dup2(fileno(out_), STDOUT_FILENO);
            routed_ = false;
        }
        return;
    }
    toScreen_ = std::move(toScreen);
    if (outputRead_ < 0) {
        // Written without blocking: output the program cannot take at once
        // is lost rather than the program stopped, as nothing else reads it.
        int ends[2];
        if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
        outputRead_ = ends[0];
        outputWrite_ = ends[1];
        std::setvbuf(stdout, nullptr, _IOLBF, 128);  // the screen stream's buffer
    }
    if (!suspended_) RouteToPipe();
}

void NcursesTerminal::RouteToPipe() {
    if (routed_ || outputWrite_ < 0 || !toScreen_) return;
    std::fflush(stdout);
    routed_ = dup2(outputWrite_, STDOUT_FILENO) >= 0;
}

void NcursesTerminal::TakeStandardOutput() {
    if (!routed_) return;
    std::fflush(stdout);
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(outputRead_, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    if (!text.empty() && toScreen_) toScreen_(text);
}

// A shell with job control of its own had the terminal in its own process
// group, so the resizes meanwhile went to it alone: the size is asked for.
void NcursesTerminal::TakeSizeAgain() {
    winsize size{};
    if (ioctl(fileno(out_), TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return;
    if (size.ws_row != LINES || size.ws_col != COLS) resizeterm(size.ws_row, size.ws_col);
}

void NcursesTerminal::SendCapability(const char* name) {
    const std::string sequence = WithoutPadding(TerminfoString(name));
    if (sequence.empty()) return;
    std::fputs(sequence.c_str(), out_);
    std::fflush(out_);
}

// While on, the terminal sends pasted text between brackets, so that it is
// typed and never taken for keys. Off for whoever has the terminal next.
void NcursesTerminal::BracketPastes(bool on) {
    const std::string& sequence = on ? pasteBrackets_.on : pasteBrackets_.off;
    if (sequence.empty()) return;
    std::fputs(sequence.c_str(), out_);
    std::fflush(out_);
}

// The switch as terminfo names it (BE and BD); else xterm's private mode,
// but only to a terminal whose own entry uses private modes (\E[?...h):
// one that reads them ignores those it lacks, as shells rely on, while a
// VT52, an ADM-3A or an HP terminal would show the switch as text.
void NcursesTerminal::ChoosePasteBrackets() {
    pasteBrackets_ = {WithoutPadding(TerminfoString("BE")), WithoutPadding(TerminfoString("BD"))};
    if (!pasteBrackets_.on.empty() && !pasteBrackets_.off.empty()) return;
    pasteBrackets_ = {};
    for (const char* name : {"smkx", "rmkx", "civis", "cnorm", "smcup", "rmcup", "smam", "rmam", "is2", "rs2"}) {
        if (TerminfoString(name).find("\x1b[?") != std::string::npos) {
            pasteBrackets_ = {"\x1b[?2004h", "\x1b[?2004l"};
            return;
        }
    }
}

void NcursesTerminal::Suspend() {
    if (suspended_) return;
    // Keys already read were typed ahead of the program that gets the
    // terminal, and come back to no screen of this one: they are dropped.
    // What the terminal has not handed over yet goes to that program.
    DiscardKeptKeys();
    HandBack();
    suspended_ = true;
}

void NcursesTerminal::Resume() {
    if (!suspended_) return;
    suspended_ = false;
    TakeBack();
}

void NcursesTerminal::TakeBack() {
    // Whatever stopped and continued the program meanwhile is taken care of by this.
    stopsSeen_ = StopRequests();
    continuesSeen_ = Continues();
    RouteToPipe();
    reset_prog_mode();  // also the keypad's application mode
    TakeSizeAgain();
    BracketPastes(true);
    ForgetShown();
    cursorState_ = -1;
    Present();
}

// --- Keys -----------------------------------------------------------------

NcursesTerminal::Input NcursesTerminal::TakeInput() {
    wint_t c = 0;
    const int status = wget_wch(stdscr, &c);
    if (status == ERR) return {};
    if (status == KEY_CODE_YES) {
        if (c == KEY_RESIZE) return {InputKind::kResize, {}};
        if (c == kPasteStartCode) return {InputKind::kPasteStart, {}};
        if (c == kPasteEndCode) return {InputKind::kPasteEnd, {}};
        if (auto key = DecodeKeyCode(static_cast<int>(c), extraKeys_)) return {InputKind::kKey, *key};
        return {InputKind::kIgnored, {}};
    }
    if (c == 27) return TakeEscape();
    if (auto key = DecodeCharacter(static_cast<char32_t>(c))) return {InputKind::kKey, *key};
    return {InputKind::kIgnored, {}};
}

NcursesTerminal::Input NcursesTerminal::TakeEscape() {
    // Curses gives Esc alone once the escape delay has passed; a character
    // already behind it came with it: Alt and a key, or a key whose sequence
    // curses does not know, neither of which is Esc. In a paste it is no
    // key at all, and the characters after it are text again.
    wint_t next = 0;
    const int nextStatus = wget_wch(stdscr, &next);
    const bool inPaste = arrivals_.InPaste();
    const InputKind lone = inPaste ? InputKind::kIgnored : InputKind::kKey;
    if (nextStatus == ERR) return {lone, {27, 0}};
    if (nextStatus == KEY_CODE_YES) {
        // A key of one character (Backspace as ^?) with Esc is Alt with it,
        // which does nothing; a key's own sequence behind Esc is Esc and
        // that key, typed soon after.
        if (!BeginsWithEscape(static_cast<int>(next))) return {InputKind::kIgnored, {}};
        ungetch(static_cast<int>(next));
        return {lone, {27, 0}};
    }
    switch (ClassifyAfterEscape(static_cast<char32_t>(next))) {
        case AfterEscape::kEscThenKey:
            unget_wch(static_cast<wchar_t>(next));
            return {lone, {27, 0}};
        case AfterEscape::kIntroducer:
            SkipEscapeSequence(static_cast<char32_t>(next));
            return {InputKind::kIgnored, {}};
        case AfterEscape::kAlt:
            break;
    }
    if (inPaste) {
        unget_wch(static_cast<wchar_t>(next));
        return {InputKind::kIgnored, {}};
    }
    // Alt keys the PC has no code for do nothing.
    if (auto alt = DecodeAlt(static_cast<char32_t>(next))) return {InputKind::kKey, *alt};
    return {InputKind::kIgnored, {}};
}

void NcursesTerminal::SkipEscapeSequence(char32_t introducer) {
    // Only what came at once belongs to it, and only as far as it can be a
    // sequence: a key typed after Alt-[ or Alt-O stays a key.
    std::u32string sofar(1, introducer);
    for (;;) {
        wint_t c = 0;
        const int status = wget_wch(stdscr, &c);
        if (status == ERR) return;
        if (status == KEY_CODE_YES) {
            ungetch(static_cast<int>(c));
            return;
        }
        switch (PartOfSequence(sofar, static_cast<char32_t>(c))) {
            case SequencePart::kMore: sofar += static_cast<char32_t>(c); break;
            case SequencePart::kLast: return;
            case SequencePart::kNot: unget_wch(static_cast<wchar_t>(c)); return;
        }
    }
}

bool NcursesTerminal::WaitForInput(int timeoutMs) {
    // Output to standard output ends the wait too: the caller shows it.
    pollfd waits[2] = {{STDIN_FILENO, POLLIN, 0}, {routed_ ? outputRead_ : -1, POLLIN, 0}};
    const int ready = poll(waits, 2, timeoutMs);
    if (ready < 0) {
        if (errno == EINTR) return true;  // a signal: the caller looks at what it meant
        throw Hangup();
    }
    if ((waits[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) throw Hangup();
    return ready > 0;
}

void NcursesTerminal::NoteInsert(const BiosKey& key) {
    if (key.ch == 0 && key.scan == scan::kIns) FlipInsert();
}

bool NcursesTerminal::TakeAllInput(bool waitedFor) {
    bool any = false;
    for (Input input = TakeInput(); input.kind != InputKind::kNone; input = TakeInput()) {
        any = true;
        switch (input.kind) {
            case InputKind::kKey: {
                if (input.key.ch == kRedrawKey && !arrivals_.InPaste()) {
                    // What another program wrote over the screen (a broadcast
                    // message) goes with the next update, which sends it whole.
                    ForgetShown();
                    break;
                }
                if (input.key.ch == kSuspendKey && !arrivals_.InPaste()) {
                    StopAsShellJob();
                    break;
                }
                if (TooSmall()) {
                    // Behind the notice no key may act on a screen the user cannot see.
                    if (input.key.ch == kEndKey) RequestEnd();
                    break;
                }
                const auto discarded = arrivals_.Take(KeyArrivals::Kind::kKey, input.key, waitedFor);
                if (discarded) NoteInsert(*discarded);
                break;
            }
            case InputKind::kPasteStart:
                arrivals_.Take(KeyArrivals::Kind::kPasteStart, {}, waitedFor);
                break;
            case InputKind::kPasteEnd:
                arrivals_.Take(KeyArrivals::Kind::kPasteEnd, {}, waitedFor);
                break;
            case InputKind::kResize:
                ForgetShown();
                break;
            case InputKind::kIgnored:
            case InputKind::kNone:
                break;
        }
    }
    return any;
}

BiosKey NcursesTerminal::ReadKey() {
    for (;;) {
        ActOnSignals();
        if (auto key = arrivals_.Next()) {
            // Keys that came before the terminal shrank act no more either.
            if (TooSmall()) {
                if (key->ch == kEndKey) RequestEnd();
                continue;
            }
            NoteInsert(*key);
            return *key;
        }
        // All that has come is the program's, however it was bundled: read
        // it all now, before the program is busy with the first key and a
        // flush would take the rest for keys typed ahead.
        if (TakeAllInput(true)) continue;
        Present();
        // A paste whose closing bracket never comes must not swallow the
        // keys after it: once the terminal falls silent, it has ended.
        if (!arrivals_.InPaste()) {
            WaitForInput(-1);
        } else if (!WaitForInput(kPasteGapMs)) {
            arrivals_.Take(KeyArrivals::Kind::kPasteEnd, {}, true);
        }
    }
}

void NcursesTerminal::FlushKeys() { TakeAllInput(false); }

void NcursesTerminal::DiscardKeptKeys() {
    for (const BiosKey& key : arrivals_.DiscardKept()) NoteInsert(key);
}

void NcursesTerminal::DiscardPaste() { arrivals_.DiscardPaste(); }

bool StdIoIsTerminal() { return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1; }

}  // namespace af::platform::terminal
