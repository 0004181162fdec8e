// The interactive program's way of telling what an operation on the board
// said: each notice in a message box, after a beep where it has one, and a
// fatal error in a box of its own.
#pragma once

#include "files/file_conventions.h"
#include "files/outcome.h"
#include "screen/toolkit.h"

namespace af::area {

void ShowNotice(screen::Toolkit& tk, const files::Notice& notice);
void ShowNotices(screen::Toolkit& tk, const files::Outcome& outcome);

// A fatal error in a box, which waits for a key before the run ends. A
// request to end while it waits ends the wait alone: the run ends as after
// the fatal error all the same, through its closing line.
class FatalBox final : public files::FatalTeller {
public:
    explicit FatalBox(screen::Toolkit& tk) : tk_(tk) {}
    void TellFatal(std::string_view shown) override;

private:
    screen::Toolkit& tk_;
};

}  // namespace af::area
