// What the menu's items and F10 reach: the form, the two dialogs and area
// creation, each given the program-wide state it works on.
#pragma once

#include "frame/program.h"
#include "maint/create_areas.h"

namespace af::frame {

void OpenGlobalRecordForm(Program& program);
void OpenInsertDialog(Program& program);
void OpenRemoveDialog(Program& program);
void CreateAreasForMenu(Program& program);
void OpenAreaList(Program& program);

// What F10 creates: the selected group, named from the chosen text.
maint::CreationRequest CreationRequestFor(const Program& program);

}  // namespace af::frame
