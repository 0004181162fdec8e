// Checks that the built program holds no plain copy of any stored text.
// Usage: stored_texts_absent PROGRAM
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "all_stored_texts.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PROGRAM\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (image.empty()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    int found = 0, checked = 0;
    for (const std::string& text : af::testing::AllStoredTexts()) {
        if (text.size() < 5) continue;  // too short to tell from chance bytes
        ++checked;
        if (image.find(text) != std::string::npos) {
            std::fprintf(stderr, "plain text in the program: \"%s\"\n", text.c_str());
            ++found;
        }
    }
    std::printf("%d stored texts checked, %d found in plain\n", checked, found);
    return found == 0 && checked > 0 ? 0 : 1;
}
