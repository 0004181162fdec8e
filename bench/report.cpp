/*
 * Prints each figure as it arrives and keeps it for the closing count of goals. A limit or goal of
 * 0 or less means there is none, and Add and Finish both test for it, so they agree on which
 * figures have a verdict. A ratio equal to its goal is met.
 */
#include "report.h"

namespace af::bench {

void Report::Add(Figure f) {
    if (f.limit > 0 && f.goal <= 0) {
        std::printf("%-44s %10.1f %-5s | limit %10.1f %-5s %-40s | ratio %5.2f (no goal)\n", f.name.c_str(), f.value,
                    f.unit.c_str(), f.limit, f.unit.c_str(), f.limitName.c_str(), f.value / f.limit);
    } else if (f.limit > 0) {
        // 30 ms against a limit of 10 with goal 4 gives 3.00, met.
        const double ratio = f.value / f.limit;
        std::printf("%-44s %10.1f %-5s | limit %10.1f %-5s %-40s | ratio %5.2f (goal <= %.1f) %s\n",
                    f.name.c_str(), f.value, f.unit.c_str(), f.limit, f.unit.c_str(), f.limitName.c_str(), ratio,
                    f.goal, ratio <= f.goal ? "met" : "MISSED");
    } else {
        std::printf("%-44s %10.1f %-5s | %s\n", f.name.c_str(), f.value, f.unit.c_str(), f.limitName.c_str());
    }
    // Flushed so the line shows at once even when stdout is a pipe or file.
    std::fflush(stdout);
    // Moved last, as the lines above still read it.
    figures_.push_back(std::move(f));
}

void Report::Note(const std::string& text) {
    std::printf("# %s\n", text.c_str());
    std::fflush(stdout);
}

int Report::Finish() const {
    int goals = 0, missed = 0;
    for (const Figure& f : figures_) {
        if (f.limit <= 0 || f.goal <= 0) continue;
        ++goals;
        if (f.value / f.limit > f.goal) ++missed;
    }
    std::printf("# %d of %d goals met\n", goals - missed, goals);
    return missed;
}

Pair TimeAlternately(int rounds, const std::function<void()>& prepare, const std::function<void()>& program,
                     const std::function<void()>& limit) {
    std::vector<double> p, l;
    for (int i = 0; i < rounds; ++i) {
        // Which goes first changes every round, so neither always finds the
        // caches the other left.
        for (int k = 0; k < 2; ++k) {
            // Round 0 runs the program first, round 1 the limit.
            const bool programTurn = (i + k) % 2 == 0;
            prepare();
            const auto start = Clock::now();
            (programTurn ? program : limit)();
            (programTurn ? p : l).push_back(MillisecondsSince(start));
        }
    }
    return {Median(p), Median(l)};
}

}  // namespace af::bench
