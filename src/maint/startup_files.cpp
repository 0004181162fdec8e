/*
 * Gathers the start-up reads into one StartupValues and builds area creation requests from it.
 */
#include "maint/startup_files.h"

#include "area/settings.h"
#include "maint/maint_texts.h"
#include "maint/second_config.h"
#include "maint/source_config.h"

namespace af::maint {

void ReadStartupFiles(files::FileConventions& files, const platform::Environment& env, StartupValues& values) {
    // Held until the function returns, so one operation spans all three reads.
    const board::FileServices::Operation reading(files.Fs());
    ReadSourceConfig(files, env, values);
    ReadSecondConfig(files, env, values);
    area::LoadSettings(files, values.globalRecord);
}

void CheckSecondConfig(files::FileConventions& files, const platform::Environment& env) {
    StartupValues values;
    ReadSecondConfig(files, env, values);
}

CreationRequest CreationRequestFor(const StartupValues& values, std::uint8_t group, std::uint8_t nameSource) {
    // Filled by order, not by name; path and offset mean something only after ReadStartupFiles.
    return {values.sourceConfigPath, texts::SourceFileName(), values.sourceAreaOffset, group, nameSource, {}};
}

}  // namespace af::maint
