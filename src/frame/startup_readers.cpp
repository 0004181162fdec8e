#include "frame/startup_readers.h"

namespace af::frame {

void ReadStartupFiles(Program&) {}

}  // namespace af::frame
