// The toolkit's tones as the in-memory console records them.
#pragma once

#include <algorithm>

#include "memory_console.h"
#include "screen/toolkit.h"

namespace af::testing {

inline bool IsBeep(const testing::ToneRecord& t) {
    return t.hertz == screen::kBeepHertz && t.milliseconds == screen::kBeepMilliseconds;
}
inline bool IsBell(const testing::ToneRecord& t) {
    return t.hertz == screen::kBellHertz && t.milliseconds == screen::kBellMilliseconds;
}
// How often the console beeped.
inline int Beeps(const testing::MemoryConsole& console) {
    return static_cast<int>(std::count_if(console.tones.begin(), console.tones.end(), IsBeep));
}

}  // namespace af::testing
