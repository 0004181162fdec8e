/*
 * Connects the menu to the form, the dialogs, the area list and area creation, handing each the
 * parts of Program it works on. Creation has steps of its own: CreateAreas reports through
 * ScreenProgress while it runs, and its results are shown only after it has returned, first the
 * notices, then the count, then a fatal error.
 */
#include "frame/menu_actions.h"

#include "area/global_record_form.h"
#include "area/notice_boxes.h"
#include "frame/frame_texts.h"
#include "maint/area_list.h"
#include "maint/create_areas.h"
#include "maint/insert_dialog.h"
#include "maint/remove_dialog.h"
#include "maint/startup_files.h"

namespace af::frame {
namespace {

// F10's view of a run: the status text while the definitions are read, and
// the spinner turning in the activity cell.
class ScreenProgress final : public maint::CreationProgress {
public:
    // Keeps references only, so the toolkit and the spinner must outlive this object;
    // CreateAreasOnScreen holds it as a local for one run.
    ScreenProgress(screen::Toolkit& tk, screen::Spinner& spinner) : tk_(tk), spinner_(spinner) {}

    void Began() override {
        // Takes the menu item's help off the prompt line for the length of the run.
        tk_.ShowPrompt({});
        tk_.ShowStatus(maint::CreationStatusText());
    }
    void Step() override { spinner_.Step(tk_); }
    // The activity cell is cleared once what stopped the run is told, before the count.
    void Ended() override { ended = true; }

    // Stays false when the run never reports its end, and the activity cell is then not cleared.
    bool ended = false;

private:
    screen::Toolkit& tk_;
    screen::Spinner& spinner_;
};

}  // namespace

void OpenGlobalRecordForm(Program& p) { area::GlobalRecordForm(p.tk, p.files, p.startup.globalRecord); }
void OpenInsertDialog(Program& p) { maint::InsertDialog(p.tk, p.files, p.lastKey, texts::WorkAreaTitle()); }

void OpenRemoveDialog(Program& p) { maint::RemoveDialog(p.tk, p.files, p.lastKey, texts::WorkAreaTitle()); }

maint::CreationOutcome CreateAreasOnScreen(files::FileConventions& files, screen::Toolkit& tk,
                                           const maint::CreationRequest& request, area::AreaRecord& globalRecord,
                                           screen::Spinner& spinner) {
    ScreenProgress progress(tk, spinner);
    const maint::CreationOutcome outcome = maint::CreateAreas(files, request, globalRecord, progress);
    area::ShowNotices(tk, outcome.work);
    if (progress.ended) tk.ClearActivityCell();
    if (outcome.count) area::ShowNotice(tk, *outcome.count);
    // Comes last because a fatal error ends the program's run: notices or a count left for later
    // would not be shown.
    if (outcome.fatal) files.FatalError(*outcome.fatal);
    return outcome;
}

void CreateAreasForMenu(Program& p) {
    // Uses the group and name source as they stand when F10 is pressed. The outcome can be
    // dropped, since its notices have been shown by then.
    CreateAreasOnScreen(p.files, p.tk, maint::CreationRequestFor(p.startup, p.selectedGroup, p.nameSource),
                        p.startup.globalRecord, p.spinner);
}

void OpenAreaList(Program& p) { maint::AreaList(p.tk, p.files); }

}  // namespace af::frame
