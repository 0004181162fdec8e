// The source configuration's start-up reader: checks the file's version,
// reads the 26 group names and works out where the area definitions begin.
#pragma once

#include "files/file_conventions.h"
#include "maint/startup_values.h"
#include "platform/environment.h"

namespace af::maint {

// Fills sourceConfigPath, sourceAreaOffset and groupNames. Every failure ends
// the run through FatalError; the file is closed when it returns.
void ReadSourceConfig(files::FileConventions& files, const platform::Environment& env, StartupValues& values);

}  // namespace af::maint
