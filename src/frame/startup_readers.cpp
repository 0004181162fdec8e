#include "frame/startup_readers.h"

#include "area/settings.h"

namespace af::frame {

void ReadStartupFiles(Program& p) {
    area::LoadSettings(p.files, p.GlobalRecord);
}

}  // namespace af::frame
