// The program's folders are layers, each knowing only those below it: an
// include of a folder higher up is a fault, whatever compiles. The order
// stands here once; a folder that is not in it has no place yet and is a
// fault too, until it is given one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board_directory.h"

namespace af::testing {
namespace {

namespace fs = std::filesystem;

// Bottom first; folders of one rank stand side by side and know nothing of
// each other. The files at the top of src (main.cpp and the texts only it
// uses) stand above them all.
struct Layer {
    std::string_view folder;
    std::size_t rank;
};
constexpr std::array<Layer, 8> kLayersBottomUp = {{
    {"platform", 0},
    {"board", 1},
    {"screen", 2},
    {"files", 3},
    {"area", 4},
    {"maint", 5},
    {"frame", 6},
    {"cli", 6},
}};
constexpr std::size_t kTop = 7;

std::optional<std::size_t> RankOf(std::string_view folder) {
    for (const Layer& layer : kLayersBottomUp)
        if (layer.folder == folder) return layer.rank;
    return std::nullopt;
}

// The folder an include names ("maint" of "maint/area_files.h"); empty for
// a bare name, which is a neighbour in the same folder.
std::string FolderNamed(const std::string& include) {
    const auto slash = include.find('/');
    return slash == std::string::npos ? std::string() : include.substr(0, slash);
}

// The quoted includes of a source file, each with its line number.
std::vector<std::pair<int, std::string>> QuotedIncludes(const fs::path& file) {
    std::vector<std::pair<int, std::string>> includes;
    std::ifstream in(file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, 8, "#include") != 0) continue;
        const auto open = line.find('"', start);
        const auto close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close != std::string::npos) includes.emplace_back(number, line.substr(open + 1, close - open - 1));
    }
    return includes;
}

// Every include under `source` that points up the layers, or comes from or
// goes to a folder with no place among them, as "file:line: text".
std::vector<std::string> LayerFaults(const fs::path& source) {
    std::vector<std::string> faults;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source)) {
        if (!entry.is_regular_file()) continue;
        const std::string extension = entry.path().extension().string();
        if (extension != ".h" && extension != ".cpp") continue;
        const fs::path relative = fs::relative(entry.path(), source);
        const bool atTop = relative.parent_path().empty();
        const std::string folder = atTop ? std::string() : relative.begin()->string();
        const std::optional<std::size_t> own = atTop ? std::optional<std::size_t>(kTop) : RankOf(folder);
        const std::string where = relative.generic_string();
        if (!own) {
            faults.push_back(where + ": the folder " + folder + " has no place among the layers");
            continue;
        }
        for (const auto& [line, include] : QuotedIncludes(entry.path())) {
            const std::string named = FolderNamed(include);
            // A bare name is a neighbour, unless only the top of src has it.
            const bool fromTop =
                named.empty() && !fs::exists(entry.path().parent_path() / include) && fs::exists(source / include);
            if (named.empty() && !fromTop) continue;
            const std::optional<std::size_t> rank = fromTop ? std::optional<std::size_t>(kTop) : RankOf(named);
            const std::string at = where + ":" + std::to_string(line) + ": ";
            if (!rank) faults.push_back(at + include + " is in no layer");
            else if (*rank > *own) faults.push_back(at + include + " is above " + folder);
            else if (*rank == *own && !fromTop && named != folder)
                faults.push_back(at + include + " is beside " + folder);
        }
    }
    return faults;
}

std::string Listed(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + '\n';
    return text;
}

TEST(IncludeLayers, NoIncludeOfTheProgramPointsUp) {
    const std::vector<std::string> faults = LayerFaults(AREAFORGE_SOURCE_DIR);
    EXPECT_TRUE(faults.empty()) << Listed(faults);
}

// The check itself, on a small tree: what it must find, and what it must let be.
TEST(IncludeLayers, APlantedUpwardIncludeIsFound) {
    BoardDirectory tree("areaforge-layers");
    const auto write = [](const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << text;
    };
    write("src/main.cpp", "#include \"frame/program.h\"\n#include \"texts.h\"\n");
    write("src/texts.h", "#include \"screen/toolkit.h\"\n");
    write("src/area/form.cpp", "#include \"texts.h\"\n");
    write("src/frame/program.h", "#include \"maint/area_files.h\"\n#include \"screen/toolkit.h\"\n");
    write("src/maint/area_files.h", "#include \"neighbour.h\"\n#include <vector>\n");
    write("src/platform/file_system.h", "  #include \"frame/program.h\"  // planted\n");
    write("src/platform/terminal/cp437.h", "#include \"screen/toolkit.h\"\n");
    write("src/screen/toolkit.h", "#include \"tools/commands.h\"\n");
    write("src/tools/commands.h", "#include \"maint/area_files.h\"\n");
    write("src/cli/list_command.cpp", "#include \"frame/program.h\"\n#include \"cli/commands.h\"\n");
    write("src/cli/commands.h", "#include \"board/record_files.h\"\n");
    write("src/board/record_files.h", "#include \"platform/file_system.h\"\n#include \"screen/toolkit.h\"\n");
    std::vector<std::string> faults = LayerFaults("src");
    std::sort(faults.begin(), faults.end());
    EXPECT_EQ(faults, (std::vector<std::string>{
                          "area/form.cpp:1: texts.h is above area",
                          "board/record_files.h:2: screen/toolkit.h is above board",
                          "cli/list_command.cpp:1: frame/program.h is beside cli",
                          "platform/file_system.h:1: frame/program.h is above platform",
                          "platform/terminal/cp437.h:1: screen/toolkit.h is above platform",
                          "screen/toolkit.h:1: tools/commands.h is in no layer",
                          "tools/commands.h: the folder tools has no place among the layers",
                      }));
}

}  // namespace
}  // namespace af::testing
