#include "frame/menu_actions.h"

namespace af::frame {

void OpenGlobalRecordForm(Program&) {}
void OpenInsertDialog(Program&) {}
void OpenRemoveDialog(Program&) {}
void CreateAreasForMenu(Program&) {}

}  // namespace af::frame
