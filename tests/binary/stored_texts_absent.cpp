// Checks that the built program holds no plain copy of any stored text.
// The texts are taken from their definitions in the sources, so a new text
// is checked without being listed anywhere.
// Usage: stored_texts_absent PROGRAM SOURCE_DIR
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The value of a C++ string literal's body.
std::string Unescape(const std::string& body) {
    std::string out;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\\' || i + 1 == body.size()) {
            out += body[i];
            continue;
        }
        const char c = body[++i];
        if (c == 'x') {
            std::size_t used = 0;
            out += static_cast<char>(std::stoi(body.substr(i + 1, 2), &used, 16));
            i += used;
        } else if (c == 'n') {
            out += '\n';
        } else {
            out += c;
        }
    }
    return out;
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// True when `text` stands in the image as a text of its own. An occurrence
// that continues a word is part of a longer name, as in the sanitizers'
// tables of variable names ("fileName:14" holds "Name:"), not a copy; nor
// is a whole name there, a word followed by its line ("empty:184"), nor a
// function called in an expression, as the C++ library's assertions print
// their conditions ("!this->empty()").
bool PlainCopyIn(const std::string& image, const std::string& text) {
    for (std::size_t at = image.find(text); at != std::string::npos; at = image.find(text, at + 1)) {
        if (at > 0 && IsWordChar(text.front()) && IsWordChar(image[at - 1])) continue;
        const std::size_t end = at + text.size();
        const bool namedAtLine = IsWordChar(text.back()) && end + 1 < image.size() && image[end] == ':' &&
                                 std::isdigit(static_cast<unsigned char>(image[end + 1]));
        if (namedAtLine) continue;
        if (IsWordChar(text.back()) && end < image.size() && image[end] == '(') continue;
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PROGRAM SOURCE_DIR\n", argv[0]);
        return 2;
    }
    const std::string image = ReadFile(argv[1]);
    if (image.empty()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    const std::regex definition(R"re(StoredText\s+\w+\s*\{\s*"((?:[^"\\]|\\.)*)"\s*\})re");
    int found = 0, checked = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[2])) {
        if (!entry.is_regular_file()) continue;
        const std::string source = ReadFile(entry.path());
        for (std::sregex_iterator m(source.begin(), source.end(), definition), end; m != end; ++m) {
            const std::string text = Unescape((*m)[1].str());
            if (text.size() < 5) continue;  // too short to tell from chance bytes
            ++checked;
            if (PlainCopyIn(image, text)) {
                std::fprintf(stderr, "plain text in the program: \"%s\"\n", text.c_str());
                ++found;
            }
        }
    }
    std::printf("%d stored texts checked, %d found in plain\n", checked, found);
    return found == 0 && checked > 0 ? 0 : 1;
}
