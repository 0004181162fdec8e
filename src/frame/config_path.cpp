/*
 * Builds the path of a configuration file from a directory, adding a slash unless it already ends
 * in either kind.
 */
#include "frame/config_path.h"

namespace af::frame {

std::string JoinConfigPath(std::string directory, std::string_view fileName) {
    if (directory.empty() || (directory.back() != '/' && directory.back() != '\\')) directory += '/';
    directory += fileName;
    return directory;
}

std::optional<std::string> ConfigPathFromEnvironment(const platform::Environment& env, const std::string& variable,
                                                     std::string_view fileName) {
    std::optional<std::string> directory = env.Get(variable);
    // Set but empty counts as unset; joined, it would give a path at the root.
    if (!directory || directory->empty()) return std::nullopt;
    return JoinConfigPath(std::move(*directory), fileName);
}

}  // namespace af::frame
