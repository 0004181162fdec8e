// An environment of given values, for tests.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/environment.h"

namespace af::testing {

// Looks names up in a public map that a test can fill or change between calls; a missing name
// gives nullopt, an empty value does not.
class MapEnvironment final : public platform::Environment {
public:
    std::optional<std::string> Get(const std::string& name) const override {
        auto it = values.find(name);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    std::map<std::string, std::string> values;
};

}  // namespace af::testing
