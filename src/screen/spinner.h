// The activity indicator in the bottom-right cell while long work runs.
#pragma once

#include <cstdint>

#include "screen/toolkit.h"

namespace af::screen {

struct Spinner {
    std::uint8_t count = 1;  // SpinnerCount, 1 to 44

    // Turns by one position every fifth step, then pauses for nine steps.
    void Step(Toolkit& tk) {
        static constexpr char kFaces[] = "|/-\\|/-\\";
        if (count % 5 == 0 && count <= 40) {
            tk.ShowActivity(static_cast<std::uint8_t>(kFaces[count / 5 - 1]));
            tk.Console().PresentThrottled();
        }
        if (++count == 45) count = 1;
    }
};

}  // namespace af::screen
