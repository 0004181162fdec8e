// A shell that records what would have run, and can run a step in its
// place, for tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/shell.h"

namespace af::testing {

class RecordingShell final : public platform::Shell {
public:
    void RunCommandProcessor(const std::string& program) override {
        runs.push_back(program);
        if (during) during();
    }
    std::vector<std::string> runs;
    std::function<void()> during;
};

}  // namespace af::testing
