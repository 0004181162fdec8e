#include "frame/run_program.h"

#include "frame/main_menu.h"
#include "frame/screen_frame.h"
#include "frame/startup_readers.h"

namespace af::frame {

std::string RunProgram(Program& p) {
    auto& tk = p.tk;
    std::string report;
    try {
        tk.ScreenInit();
        // Ctrl-Break never interrupts: the terminal is read raw, so it arrives as a key.
        tk.HideCursor();
        tk.SetTextColor(7);
        tk.ClearScreen();
        p.NameSource = 0;
        PaintFrame(tk);
        p.SelectedGroup = 1;
        p.spinner.count = 1;
        ReadStartupFiles(p);
        MainMenu(p);
    } catch (const files::FatalExit&) {
        // The message box has been shown and answered; the closing screen follows.
    } catch (const platform::EndRequested& end) {
        // Asked to end where it stood: every file is closed by now.
        report = end.report;
    }
    Shutdown(tk);
    return report;
}

}  // namespace af::frame
