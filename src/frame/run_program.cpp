#include "frame/run_program.h"

#include "frame/main_menu.h"
#include "frame/screen_frame.h"
#include "maint/startup_files.h"

namespace af::frame {

std::string RunProgram(Program& p) {
    auto& tk = p.tk;
    std::string report;
    RunEnd end = RunEnd::kNormal;
    try {
        tk.ScreenInit();
        // Ctrl-Break never interrupts: the terminal is read raw, so it arrives as a key.
        tk.HideCursor();
        tk.SetTextColor(7);
        tk.ClearScreen();
        p.nameSource = 0;
        PaintFrame(tk);
        p.selectedGroup = 1;
        p.spinner.count = 1;
        maint::ReadStartupFiles(p.files, p.env, p.startup);
        MainMenu(p);
    } catch (const files::FatalExit&) {
        // The message box has been shown and answered; the closing screen follows.
        end = RunEnd::kFatalError;
    } catch (const platform::EndRequested& request) {
        // Asked to end where it stood: every file is closed by now. Work it
        // stopped is told below the closing screen.
        report = request.report;
        if (!report.empty()) end = RunEnd::kStopped;
    }
    Shutdown(tk, end);
    return report;
}

}  // namespace af::frame
