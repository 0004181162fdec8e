// A fresh board for one end-to-end test: a temporary directory holding the
// two configuration files (written by the board writer) and an empty
// working directory for the program.
#pragma once

#include <array>
#include <map>
#include <string>

#include "pty_harness.h"

namespace af::e2e {

class BoardFixture {
public:
    // Group names A..Z; empty ones stay empty.
    explicit BoardFixture(const std::array<std::string, 26>& groupNames = DefaultGroups());
    ~BoardFixture();
    BoardFixture(const BoardFixture&) = delete;
    BoardFixture& operator=(const BoardFixture&) = delete;

    static std::array<std::string, 26> DefaultGroups();

    const std::string& WorkDir() const { return work_; }
    // AREAFORGE_SOURCE and AREAFORGE_BOARD pointing at the configuration.
    std::map<std::string, std::string> Env() const;
    // Options for a run in the working directory with the board's environment.
    RunOptions Options() const;

private:
    std::string root_, config_, work_;
};

}  // namespace af::e2e
