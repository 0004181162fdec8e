// set: fields of chosen areas changed as the Global Record form's editors
// take typed values, all the areas or none, under one journal.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "area/field_editors.h"
#include "area/field_values.h"
#include "cli/command_texts.h"
#include "cli/commands.h"
#include "files/board_change.h"
#include "files/record_journal.h"
#include "maint/area_record_writes.h"
#include "maint/filled_text.h"
#include "maint/positioned_areas.h"

namespace af::cli {
namespace {

namespace ct = command_texts;
using files::Ending;

int ExitFor(CommandSession& session, Ending ending) {
    if (ending == Ending::kDone) return kCommandDone;
    if (const int signal = session.StopSignal()) return kCommandSignalled + signal;
    if (ending == Ending::kBusy) return kCommandBusy;
    return ending == Ending::kOutOfRange ? kCommandBadArguments : kCommandNotDone;
}

int NotDone(CommandSession& session, const files::Outcome& outcome) {
    session.Tell(outcome);
    session.Report(false);
    return ExitFor(session, outcome.ending);
}

// "Position P, record R: FIELD: OLD -> NEW", the texts as the form shows them.
std::string ChangeLine(const std::string& heading, const maint::PositionedArea& area, const std::string& field,
                       const std::string& before, const std::string& after) {
    return maint::WithNumbers(heading, area.position, area.record) + ": " + field + ": " + before + " -> " + after;
}

}  // namespace

int SetCommand(CommandSession& session, const std::vector<std::uint32_t>& positions,
               const std::vector<FieldSetting>& settings, bool dryRun) {
    // A trial takes the lock for reading, so that it changes nothing, not
    // even a stopped change's journal; the real run holds the board's lock
    // from the reading of the records to their writing.
    files::BoardChange change(session.Files(), dryRun ? files::BoardChange::Use::kReading
                                                      : files::BoardChange::Use::kChange);
    bool locked = false;
    if (!session.Run([&] { locked = change.Begin(); })) {
        session.Report(false);
        return kCommandNotDone;
    }
    if (!locked) return NotDone(session, change.Refusal());
    files::Outcome said;
    for (const files::Notice& notice : change.Recovered()) said.Tell(notice);
    if (dryRun && files::RecordJournalPending(session.Files()))
        return NotDone(session, said.Then(files::EndedWith(Ending::kRefused, {files::RecordJournalPendingText(), true})));

    maint::PositionedAreas read;
    if (!session.Run([&] { read = maint::ReadPositionedAreas(session.Files(), positions); }) || !read.outcome.Done())
        return NotDone(session, said.Then(read.outcome));

    // One edit a record, however many positions name it; the lines tell of
    // each position.
    std::vector<maint::AreaRecordEdit> edits;
    edits.reserve(read.areas.size());
    std::map<std::uint16_t, std::size_t> editOf;
    std::vector<std::string> tooLarge;
    // Only the fields set can change; their names and the heading are
    // fetched once, not once an area.
    const std::string heading = ct::ShowHeading();
    std::vector<std::string> names;
    for (const FieldSetting& setting : settings) names.push_back(area::FieldName(setting.field));
    for (const maint::PositionedArea& area : read.areas) {
        if (!area.HasArea()) continue;
        area::AreaRecord after = area.bytes;
        for (const FieldSetting& setting : settings) {
            const area::TypedValue typed = area::SetFieldFromTyped(setting.field, setting.value, after);
            // The editor's word on a value it took otherwise, once a field.
            if (typed.message.empty()) continue;
            const std::string word = area::FieldName(setting.field) + ": " + typed.message;
            if (std::find(tooLarge.begin(), tooLarge.end(), word) == tooLarge.end()) tooLarge.push_back(word);
        }
        if (after == area.bytes) continue;
        for (std::size_t k = 0; k < settings.size(); ++k) {
            const area::FormField& field = area::Field(settings[k].field);
            const std::string before = area::ShownValue(field, area.bytes);
            const std::string now = area::ShownValue(field, after);
            if (before != now) said.Tell({ChangeLine(heading, area, names[k], before, now)});
        }
        if (editOf.emplace(area.record, edits.size()).second) edits.push_back({area.record, area.bytes, after});
    }
    for (auto text = tooLarge.rbegin(); text != tooLarge.rend(); ++text) said.notices.insert(said.notices.begin(), {*text});
    if (edits.empty()) {
        said.Tell({ct::SetNoChange()});
        session.Tell(said);
        session.Report(true);
        return kCommandDone;
    }
    if (dryRun) {
        said.Tell({ct::SetDryRunDone()});
        session.Tell(said);
        session.Report(true);
        return kCommandDone;
    }
    if (session.StopSignal() != 0)
        return NotDone(session, files::EndedWith(Ending::kStopped, {ct::StoppedBeforeChange()}));
    files::Outcome written;
    if (!session.Run([&] { written = maint::WriteAreaRecords(session.Files(), edits); })) {
        session.Report(false);
        return kCommandNotDone;
    }
    if (!written.Done()) return NotDone(session, written);
    said.Then(written);
    said.Tell({ct::SetDone() + ' ' + std::to_string(edits.size())});
    session.Tell(said);
    session.Report(true);
    return kCommandDone;
}

}  // namespace af::cli
