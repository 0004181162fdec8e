// The second configuration's start-up check: its first block must be there
// in full and begin with a version word of at least 512.
#pragma once

#include <cstddef>
#include <cstdint>

#include "files/file_conventions.h"
#include "maint/startup_values.h"
#include "platform/environment.h"

namespace af::maint {

inline constexpr std::size_t kSecondConfigBlockSize = 6331;
inline constexpr std::uint16_t kSecondConfigMinimumVersion = 512;

// Fills secondConfigBlock; returns only when the block was read and accepted,
// otherwise ends the run through FatalError. The file is closed either way.
void ReadSecondConfig(files::FileConventions& files, const platform::Environment& env, StartupValues& values);

}  // namespace af::maint
