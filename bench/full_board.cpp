/*
 * Creates the full board with the external generator and supplies the environment and the plain
 * file read that the other figures share.
 */
#include "full_board.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_dir.h"

namespace af::bench {

void MakeFullBoard(const std::string& makeboard, const std::string& dir) {
    const std::string n = std::to_string(kFullBoardPositions);
    // A shell splits this line: the quotes keep a dir with spaces whole, so dir itself must
    // contain no single quote.
    const std::string command = makeboard + " '" + dir + "' --quiet --area-file " + n + " --index " + n;
    if (std::system(command.c_str()) != 0) Die("makeboard failed: " + command);
}

std::map<std::string, std::string> BoardEnvironment(const std::string& dir, const std::string& term) {
    return {{"AREAFORGE_SOURCE", dir}, {"AREAFORGE_BOARD", dir}, {"TERM", term}};
}

void ReadWholeFile(const char* name) {
    std::vector<char> buffer(1 << 16);
    std::FILE* f = std::fopen(name, "rb");
    if (!f) Die(std::string("cannot open ") + name);
    std::vector<char> whole;
    // The last chunk is usually short, so only the n bytes just read are appended.
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0;)
        whole.insert(whole.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
    std::fclose(f);
    if (whole.empty()) Die(std::string("empty ") + name);
}

}  // namespace af::bench
