#include "frame/menu_actions.h"

#include "area/global_record_form.h"

namespace af::frame {

void OpenGlobalRecordForm(Program& p) { area::GlobalRecordForm(p.tk, p.files, p.GlobalRecord); }
void OpenInsertDialog(Program&) {}
void OpenRemoveDialog(Program&) {}
void CreateAreasForMenu(Program&) {}

}  // namespace af::frame
