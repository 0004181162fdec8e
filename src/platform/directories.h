// The process's current directory, kept around the command processor.
#pragma once

#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

namespace af::platform {

inline std::optional<std::string> CurrentDirectory() {
    std::vector<char> buffer(4096);
    if (!::getcwd(buffer.data(), buffer.size())) return std::nullopt;
    return std::string(buffer.data());
}

inline bool ChangeDirectory(const std::string& path) { return ::chdir(path.c_str()) == 0; }

}  // namespace af::platform
