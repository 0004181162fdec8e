// The two information pages shown in the work area.
#pragma once

#include "screen/toolkit.h"

namespace af::frame {

void InfoPage1(screen::Toolkit& tk);
void InfoPage2(screen::Toolkit& tk);

}  // namespace af::frame
