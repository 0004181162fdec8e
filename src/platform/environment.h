// Environment variables, behind an interface so tests can set their own.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace af::platform {

class Environment {
public:
    virtual ~Environment() = default;
    virtual std::optional<std::string> Get(const std::string& name) const = 0;
};

class ProcessEnvironment final : public Environment {
public:
    std::optional<std::string> Get(const std::string& name) const override {
        const char* v = std::getenv(name.c_str());
        if (!v) return std::nullopt;
        return std::string(v);
    }
};

}  // namespace af::platform
