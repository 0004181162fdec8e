// One line per figure: what was measured, the limit it is held against in the
// same run, their ratio, and whether the goal is met.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace af::bench {

struct Figure {
    std::string name;
    double value = 0;
    std::string unit;  // "ms", "bytes", "KiB"
    std::string limitName;
    double limit = 0;  // 0: a figure reported without a limit
    double goal = 0;   // the ratio value / limit must stay at or below this; 0: no goal
};

class Report {
public:
    void Add(Figure f);
    void Note(const std::string& text);  // a line of context, printed as it comes
    // Closing summary; the number of goals missed.
    int Finish() const;

private:
    std::vector<Figure> figures_;
};

using Clock = std::chrono::steady_clock;

inline double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

// Runs the program and its limit alternately, `rounds` times each, so both
// see the same state of the machine; `prepare` runs before each timed run and
// is not timed. Returns the medians in milliseconds.
struct Pair {
    double program = 0, limit = 0;
};
Pair TimeAlternately(int rounds, const std::function<void()>& prepare, const std::function<void()>& program,
                     const std::function<void()>& limit);

}  // namespace af::bench
