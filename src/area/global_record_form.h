// The Global Record form: the full-screen editor of the template record.
#pragma once

#include "area/area_record.h"
#include "files/file_conventions.h"
#include "screen/toolkit.h"

namespace af::area {

// Shows the GlobalRecord on the form and lets the operator edit its fields
// until Esc; then saves it to the settings file and gives the screen back.
void GlobalRecordForm(screen::Toolkit& tk, files::FileConventions& files, AreaRecord& globalRecord);

}  // namespace af::area
