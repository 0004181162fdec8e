#include "board/name_case.h"

#include <vector>


namespace af::board {

CaseMatch MatchNameCase(ListedNames& listed, const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string prefix = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = path.substr(prefix.size());
    CaseMatch match{path, {}};
    std::vector<std::string> names;
    if (base.empty() || listed.NamesLike(platform::DirectoryOf(path), base, names) != 0) return match;

    // The name exactly as given wins over another case of it; a second
    // match is a clash whichever was found first.
    std::string found;
    for (const std::string& name : names) {
        if (found.empty() || name == base) {
            if (!found.empty()) match.clash = prefix + found;
            found = name;
        } else {
            match.clash = prefix + name;
        }
    }
    if (!found.empty()) match.path = prefix + found;
    return match;
}

}  // namespace af::board
