// The in-memory console with the throttle of the real terminal: a present
// at most every kPresentInterval during long work. Counts what it would
// have sent, so a figure can say how much screen work a run asked for.
#pragma once

#include <chrono>

#include "memory_console.h"

namespace af::bench {

class BenchConsole final : public platform::Console {
public:
    static constexpr std::chrono::milliseconds kPresentInterval{40};

    bool IsColour() const override { return true; }
    void Tone(int, int) override { ++tones; }
    void Present() override {
        ++presents;
        last_ = std::chrono::steady_clock::now();
    }
    void PresentThrottled() override {
        ++throttledCalls;
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ >= kPresentInterval) Present();
    }

    long presents = 0;
    long throttledCalls = 0;
    long tones = 0;

private:
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace af::bench
