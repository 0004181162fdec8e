// What the menu's items and F10 reach: the form, the two dialogs and area
// creation, each given the program-wide state it works on.
#pragma once

#include "area/area_record.h"
#include "files/file_conventions.h"
#include "frame/program.h"
#include "maint/create_areas.h"
#include "screen/spinner.h"
#include "screen/toolkit.h"

namespace af::frame {

void OpenGlobalRecordForm(Program& program);
void OpenInsertDialog(Program& program);
void OpenRemoveDialog(Program& program);
void CreateAreasForMenu(Program& program);
void OpenAreaList(Program& program);

// Creation as F10 runs it: the status text and the spinner in the activity
// cell while the definitions are read, then each notice in a box, and a
// fatal error the run met last.
maint::CreationOutcome CreateAreasOnScreen(files::FileConventions& files, screen::Toolkit& tk,
                                           const maint::CreationRequest& request, area::AreaRecord& globalRecord,
                                           screen::Spinner& spinner);

}  // namespace af::frame
