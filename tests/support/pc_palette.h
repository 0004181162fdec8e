// The PC's sixteen colours as the CGA (and the VGA after it) shows them.
#pragma once

#include <array>
#include <cstdint>

namespace af::testing {

struct Rgb {
    std::uint8_t red, green, blue;
};

// PC colour 0..15: black, blue, green, cyan, red, magenta, brown, light grey,
// then the bright ones (dark grey to white).
inline constexpr std::array<Rgb, 16> kPcPalette = {{
    {0, 0, 0}, {0, 0, 170}, {0, 170, 0}, {0, 170, 170}, {170, 0, 0}, {170, 0, 170}, {170, 85, 0}, {170, 170, 170},
    {85, 85, 85}, {85, 85, 255}, {85, 255, 85}, {85, 255, 255}, {255, 85, 85}, {255, 85, 255}, {255, 255, 85},
    {255, 255, 255},
}};

}  // namespace af::testing
