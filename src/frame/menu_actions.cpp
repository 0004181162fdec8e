#include "frame/menu_actions.h"

#include "area/global_record_form.h"
#include "frame/frame_texts.h"
#include "maint/area_list.h"
#include "maint/create_areas.h"
#include "maint/insert_dialog.h"
#include "maint/remove_dialog.h"

namespace af::frame {

void OpenGlobalRecordForm(Program& p) { area::GlobalRecordForm(p.tk, p.files, p.GlobalRecord); }
void OpenInsertDialog(Program& p) { maint::InsertDialog(p.tk, p.files, p.LastKey, texts::WorkAreaTitle()); }

void OpenRemoveDialog(Program& p) { maint::RemoveDialog(p.tk, p.files, p.LastKey, texts::WorkAreaTitle()); }

void CreateAreasForMenu(Program& p) {
    const maint::CreationRequest request{p.SourceConfigPath, texts::SourceFileName(), p.SourceAreaOffset,
                                         p.SelectedGroup, p.NameSource};
    maint::CreateAreas(p.tk, p.files, request, p.GlobalRecord, p.spinner);
}

void OpenAreaList(Program& p) { maint::AreaList(p.tk, p.files); }

}  // namespace af::frame
