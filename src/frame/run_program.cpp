#include "frame/run_program.h"

namespace af::frame {

void RunProgram(Program& program) {
    program.tk.ScreenInit();
    program.tk.WaitAnyKey();
}

}  // namespace af::frame
