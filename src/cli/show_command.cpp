// show: every field of chosen areas, as the Global Record form names and
// shows them, as text or one JSON object a line.
#include <charconv>
#include <string>
#include <vector>

#include "area/field_editors.h"
#include "area/field_values.h"
#include "cli/area_list_output.h"
#include "cli/command_texts.h"
#include "cli/commands.h"
#include "cli/output_block.h"
#include "files/board_change.h"
#include "files/record_journal.h"
#include "maint/filled_text.h"
#include "maint/positioned_areas.h"
#include "platform/cp437.h"

namespace af::cli {
namespace {

namespace ct = command_texts;

// The width of the names' column in the text form.
constexpr std::size_t kNameColumn = 16;

// A text from the files as a JSON string, in UTF-8.
void AppendJsonText(std::string& out, std::string_view cp437) {
    out += '"';
    AppendJsonEscaped(out, platform::Utf8FromCp437(cp437));
    out += '"';
}

// "  Name            value\n", the value shown in UTF-8.
void AppendRow(std::string& out, std::string_view name, std::string_view cp437) {
    out += "  ";
    out += name;
    out.append(name.size() < kNameColumn ? kNameColumn - name.size() : 1, ' ');
    platform::AppendUtf8FromCp437(out, cp437);
    out += '\n';
}

// The heading of the area, and the fields one a line; or the line of what
// the position holds instead.
void AppendTextArea(std::string& out, const maint::PositionedArea& area) {
    if (area.record == 0) {
        out += maint::WithNumbers(ct::ShowEmpty(), area.position, 0);
        out += "\n\n";
        return;
    }
    if (area.pastEnd) {
        out += maint::WithNumbers(ct::ShowPastEnd(), area.position, area.record);
        out += "\n\n";
        return;
    }
    out += maint::WithNumbers(ct::ShowHeading(), area.position, area.record);
    out += '\n';
    AppendRow(out, ct::ShowName(), area.bytes.Name());
    for (std::uint8_t n = 1; n <= area::kFieldCount; ++n)
        AppendRow(out, area::FieldName(n), area::ShownValue(area::Field(n), area.bytes));
    AppendRow(out, ct::ShowJamBase(), area.bytes.JAMbase());
    out += '\n';
}

void AppendKey(std::string& out, std::string_view key) {
    out += ", \"";
    out += key;
    out += "\": ";
}

// One field's value as JSON: numbers as numbers, yes/no as true or false,
// the origin with its bytes, Type and Status with their codes too.
void AppendJsonField(std::string& out, std::uint8_t n, const area::AreaRecord& record) {
    const area::FormField& field = area::Field(n);
    const std::string key = area::FieldKey(n);
    AppendKey(out, key);
    switch (field.kind) {
    case area::FieldKind::kText:
        AppendJsonText(out, record.Origin());
        AppendKey(out, key + "_bytes");
        AppendHexBytes(out, record.Origin());
        return;
    case area::FieldKind::kWord: AppendNumber(out, record.Word(field.offset)); return;
    case area::FieldKind::kByte: AppendNumber(out, record.Byte(field.offset)); return;
    case area::FieldKind::kYesNo: out += (record.Byte(field.offset) >> (field.bit - 1)) & 1 ? "true" : "false"; return;
    case area::FieldKind::kCode:
        AppendJsonText(out, area::ShownValue(field, record));
        AppendKey(out, key + "_code");
        AppendNumber(out, record.Byte(field.offset));
        return;
    case area::FieldKind::kFlags:
    case area::FieldKind::kUserNames: AppendJsonText(out, area::ShownValue(field, record)); return;
    }
}

void AppendJsonArea(std::string& out, const maint::PositionedArea& area) {
    out += ct::ShowJsonPosition();
    AppendNumber(out, area.position);
    out += ct::ShowJsonRecord();
    if (area.record == 0) out += "null";
    else AppendNumber(out, area.record);
    out += ct::ShowJsonPastEnd();
    out += area.pastEnd ? "true" : "false";
    if (area.HasArea()) {
        AppendKey(out, "name");
        AppendJsonText(out, area.bytes.Name());
        AppendKey(out, "name_bytes");
        AppendHexBytes(out, area.bytes.Name());
        for (std::uint8_t n = 1; n <= area::kFieldCount; ++n) AppendJsonField(out, n, area.bytes);
        AppendKey(out, "jambase");
        AppendJsonText(out, area.bytes.JAMbase());
        AppendKey(out, "jambase_bytes");
        AppendHexBytes(out, area.bytes.JAMbase());
    }
    out += "}\n";
}

}  // namespace

int ShowCommand(CommandSession& session, const std::vector<std::uint32_t>& positions, bool json) {
    // Read under the board lock for reading: another copy's change is seen
    // whole or not at all.
    files::BoardChange reading(session.Files(), files::BoardChange::Use::kReading);
    bool locked = false;
    if (!session.Run([&] { locked = reading.Begin(); })) {
        session.Report(false);
        return kCommandNotDone;
    }
    if (!locked) {
        session.Tell(reading.Refusal());
        session.Report(false);
        return reading.Busy() ? kCommandBusy : kCommandNotDone;
    }
    // A stopped change may have left records half written: none is shown
    // as whole until a change has finished it.
    if (files::RecordJournalPending(session.Files())) {
        session.Tell(files::EndedWith(files::Ending::kRefused, {files::RecordJournalPendingText(), true}));
        session.Report(false);
        return kCommandNotDone;
    }
    maint::PositionedAreas read;
    if (!session.Run([&] { read = maint::ReadPositionedAreas(session.Files(), positions); }) || !read.outcome.Done()) {
        session.Tell(read.outcome);
        session.Report(false);
        return read.outcome.ending == files::Ending::kOutOfRange ? kCommandBadArguments : kCommandNotDone;
    }
    OutputBlock block(session.Out(), kListBlockBytes);
    for (const maint::PositionedArea& area : read.areas) {
        if (json) AppendJsonArea(block.Text(), area);
        else AppendTextArea(block.Text(), area);
        block.WriteOutIfFull();
    }
    block.WriteOut();
    session.Report(true);
    return kCommandDone;
}

}  // namespace af::cli
