#include "frame/menu_actions.h"

#include "area/global_record_form.h"
#include "frame/frame_texts.h"
#include "maint/area_list.h"
#include "maint/create_areas.h"
#include "maint/insert_dialog.h"
#include "maint/remove_dialog.h"

namespace af::frame {

void OpenGlobalRecordForm(Program& p) { area::GlobalRecordForm(p.files, p.globalRecord); }
void OpenInsertDialog(Program& p) { maint::InsertDialog(p.files, p.lastKey, texts::WorkAreaTitle()); }

void OpenRemoveDialog(Program& p) { maint::RemoveDialog(p.files, p.lastKey, texts::WorkAreaTitle()); }

maint::CreationRequest CreationRequestFor(const Program& p) {
    return {p.sourceConfigPath, texts::SourceFileName(), p.sourceAreaOffset, p.selectedGroup, p.nameSource, {}};
}

void CreateAreasForMenu(Program& p) { maint::CreateAreas(p.files, CreationRequestFor(p), p.globalRecord, p.spinner); }

void OpenAreaList(Program& p) { maint::AreaList(p.files); }

}  // namespace af::frame
