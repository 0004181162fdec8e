#include "maint/config_path.h"

namespace af::maint {

std::string JoinConfigPath(std::string directory, std::string_view fileName) {
    // Only '/' separates here. A value written for DOS ends in the backslash
    // it meant as the separator (C:\BBS\), so the trailing ones become '/';
    // one inside the value is an ordinary character of a name and stays.
    for (auto end = directory.rbegin(); end != directory.rend() && *end == '\\'; ++end) *end = '/';
    if (directory.empty() || directory.back() != '/') directory += '/';
    directory += fileName;
    return directory;
}

std::optional<std::string> ConfigPathFromEnvironment(const platform::Environment& env, const std::string& variable,
                                                     std::string_view fileName) {
    std::optional<std::string> directory = env.Get(variable);
    if (!directory || directory->empty()) return std::nullopt;
    return JoinConfigPath(std::move(*directory), fileName);
}

}  // namespace af::maint
