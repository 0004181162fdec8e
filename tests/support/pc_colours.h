// The PC's sixteen colours on a libvterm screen: which PC colour a cell's
// foreground or background shows.
#pragma once

#include <vterm.h>

#include "pc_palette.h"
#include "pty_driver.h"

namespace af::testing {

// The PC colour 0..15 that a colour of the driver's screen shows; -1 for the
// terminal's default colour.
int PcColour(const PtyDriver& driver, VTermColor colour, bool foreground);

// The PC attribute byte a cell's colours show (default colours count as
// light grey on black, bold dark colours as bright ones).
int PcAttribute(const PtyDriver& driver, int col, int row);

}  // namespace af::testing
