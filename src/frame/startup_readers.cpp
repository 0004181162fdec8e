/*
 * Runs the three start-up reads in order; a source configuration failure ends the run first.
 */
#include "frame/startup_readers.h"

#include "area/settings.h"
#include "frame/second_config.h"
#include "frame/source_config.h"

namespace af::frame {

void ReadStartupFiles(Program& p) {
    ReadSourceConfig(p);
    ReadSecondConfig(p);
    area::LoadSettings(p.files, p.globalRecord);
}

}  // namespace af::frame
