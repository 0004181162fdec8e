// Where a configuration file lies: the directory an environment variable
// names, with a separator added when it lacks one, and the file's name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/environment.h"

namespace af::maint {

// The directory and the file's name joined by '/'. A directory ending in '/'
// already has one; trailing backslashes, the DOS separator, are taken as '/'.
// So DIR, DIR/ and DIR\ name the same file.
std::string JoinConfigPath(std::string directory, std::string_view fileName);

// The path of the configuration file in the directory that `variable` names;
// nothing when the variable is missing or empty.
std::optional<std::string> ConfigPathFromEnvironment(const platform::Environment& env, const std::string& variable,
                                                     std::string_view fileName);

}  // namespace af::maint
