// The command processor: run with the terminal until it ends.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace af::platform {

class Shell {
public:
    virtual ~Shell() = default;
    // Hands the terminal over in its normal state (what is on the grid stays
    // visible, the cursor where it was placed), runs the program and waits
    // for it, then takes the terminal back and repaints it.
    virtual void RunCommandProcessor(const std::string& program) = 0;
};

// For tests: records what would have run, and can run a step in its place.
class RecordingShell final : public Shell {
public:
    void RunCommandProcessor(const std::string& program) override {
        runs.push_back(program);
        if (during) during();
    }
    std::vector<std::string> runs;
    std::function<void()> during;
};

}  // namespace af::platform
