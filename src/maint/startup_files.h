// The files read once at start-up, by the interactive program and by the
// create command alike: both configurations and the settings, and what
// area creation takes from them.
#pragma once

#include <cstdint>

#include "files/file_conventions.h"
#include "maint/create_areas.h"
#include "maint/startup_values.h"
#include "platform/environment.h"

namespace af::maint {

// Every failure ends the run through FatalError.
void ReadStartupFiles(files::FileConventions& files, const platform::Environment& env, StartupValues& values);

// The start-up check of the second configuration alone (its version), for
// the changes that read no source configuration; a failure ends the run
// through FatalError.
void CheckSecondConfig(files::FileConventions& files, const platform::Environment& env);

// What F10 and the create command make: group `group` (1..26 for A..Z) of
// the source configuration, named from its first text (`nameSource` 0) or
// its second (1).
CreationRequest CreationRequestFor(const StartupValues& values, std::uint8_t group, std::uint8_t nameSource);

}  // namespace af::maint
