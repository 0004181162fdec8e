// screenshots: the pictures of the README. Runs the real program in a
// pseudo-terminal on a board that makeboard writes, reads its screen back
// through libvterm (as the end-to-end tests do) and draws the main menu and
// the Global Record form as SVG pictures.
// Usage: areaforge_screenshots AREAFORGE MAKEBOARD OUTPUT-DIR
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "pc_colours.h"
#include "program_image.h"
#include "pty_driver.h"
#include "screen_svg.h"

namespace {

using af::testing::OutputEnd;
using af::testing::PtyDriver;
using af::tools::ScreenPicture;

// A scratch directory, gone with its contents at the end.
class ScratchDirectory {
public:
    ScratchDirectory() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
        pattern += "/areaforge-screenshots-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch directory");
        path_ = pattern;
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

void WriteBoard(const std::string& makeboard, const std::string& dir) {
    const af::testing::ProgramImage image(makeboard, {dir, "--quiet"}, {});
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) image.Exec();
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(makeboard + " failed");
}

// The screen as it stands, in PC colours.
ScreenPicture Picture(const PtyDriver& term, const std::string& title) {
    ScreenPicture picture(term.Cols(), term.Rows());
    picture.title = title;
    for (int row = 0; row < term.Rows(); ++row) {
        for (int col = 0; col < term.Cols(); ++col) {
            int attribute = af::testing::PcAttribute(term, col, row);
            if (term.Cell(col, row).attrs.reverse) attribute = (attribute & 0x0F) << 4 | attribute >> 4;
            picture.At(col, row) = {term.Char(col, row), static_cast<std::uint8_t>(attribute)};
        }
    }
    if (term.CursorVisible()) picture.cursor = ScreenPicture::Position{term.Cursor().col, term.Cursor().row};
    return picture;
}

void WritePicture(const std::string& path, const ScreenPicture& picture) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << af::tools::RenderSvg(picture);
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

// Waits until the program waits for a key and its output has gone quiet, as
// the end-to-end tests do.
void Await(PtyDriver& term) { term.AwaitKeyWait(term.Pid(), OutputEnd::kQuiet); }

void Press(PtyDriver& term, VTermKey key) {
    Await(term);
    term.Key(key);
}

void Run(const std::string& areaforge, const std::string& makeboard, const std::string& output) {
    const ScratchDirectory board;
    WriteBoard(makeboard, board.Path());

    af::testing::PtyOptions options;
    options.binary = areaforge;
    options.env = af::testing::BaseEnvironment(board.Path());
    options.env["AREAFORGE_SOURCE"] = board.Path();
    options.env["AREAFORGE_BOARD"] = board.Path();
    options.cwd = board.Path();
    options.cols = 80;
    options.rows = 25;
    PtyDriver term(options);

    Await(term);
    WritePicture(output + "/main-menu.svg", Picture(term, "AreaForge: the main menu"));

    // Item 3 opens the Global Record form.
    Press(term, VTERM_KEY_DOWN);
    Press(term, VTERM_KEY_DOWN);
    Press(term, VTERM_KEY_ENTER);
    Await(term);
    WritePicture(output + "/global-record.svg", Picture(term, "AreaForge: the Global Record form"));

    Press(term, VTERM_KEY_ESCAPE);
    Press(term, VTERM_KEY_ESCAPE);
    term.WaitForExit();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: areaforge_screenshots AREAFORGE MAKEBOARD OUTPUT-DIR\n");
        return 2;
    }
    try {
        // The program runs in the board's directory.
        Run(std::filesystem::absolute(argv[1]), std::filesystem::absolute(argv[2]), argv[3]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "areaforge_screenshots: %s\n", e.what());
        return 1;
    }
    return 0;
}
