// One area of the board on the record form: opened from its line of the
// area list, saved in place into the AreaFile when the form is left.
#pragma once

#include <cstdint>
#include <optional>

#include "area/area_record.h"
#include "files/file_conventions.h"
#include "screen/toolkit.h"

namespace af::maint {

// Reads record `record` of the AreaFile (the area at `position`) and shows
// it on the form until Esc; an edited record is then written back, only if
// the record on disk is still the one read. Returns the record as the
// AreaFile holds it once the form is gone (as written, as found changed, or
// as read), for the list to show; none when it could not be read (a box
// has said why).
std::optional<area::AreaRecord> EditArea(screen::Toolkit& tk, files::FileConventions& files, std::uint32_t position,
                                         std::uint16_t record);

}  // namespace af::maint
