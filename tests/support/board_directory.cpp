/*
 * Creates uniquely named directories and switches the process into and out of them; the current
 * directory is process-wide, so nested switches must end in reverse order.
 */
#include "board_directory.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace af::testing {

std::string MakeTemporaryDirectory(std::string_view prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "-XXXXXX";
    // mkdtemp overwrites the six X's in place, so `pattern` then holds the real name.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a directory " + pattern + ": " + std::strerror(errno));
    return pattern;
}

InDirectory::InDirectory(const std::string& path) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
}

InDirectory::~InDirectory() {
    // The error_code overload keeps the destructor from throwing.
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

BoardDirectory::BoardDirectory(std::string_view prefix) : path_(MakeTemporaryDirectory(prefix)) {
    current_.emplace(path_);
}

BoardDirectory::~BoardDirectory() {
    // Steps back out first, so the directory being removed is no longer the current one.
    current_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace af::testing
