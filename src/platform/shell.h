// The command processor: run with the terminal until it ends.
#pragma once

#include <string>

namespace af::platform {

class Shell {
public:
    virtual ~Shell() = default;
    // Hands the terminal over in its normal state (what is on the grid stays
    // visible, the cursor where it was placed), runs the program and waits
    // for it, then takes the terminal back and repaints it.
    virtual void RunCommandProcessor(const std::string& program) = 0;
};

}  // namespace af::platform
