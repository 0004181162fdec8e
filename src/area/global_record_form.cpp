#include "area/global_record_form.h"

#include <cstring>
#include <string_view>

#include "area/field_editors.h"
#include "area/notice_boxes.h"
#include "area/area_texts.h"
#include "area/settings.h"
#include "platform/console.h"
#include "screen/text_helpers.h"

namespace af::area {
namespace {

constexpr std::uint8_t kFrameAttr = 0x0B;
constexpr std::uint8_t kTitleLeadAttr = 0x1B;
constexpr std::uint8_t kTitleAttr = 0x1E;
constexpr std::uint8_t kLabelAttr = 0x07;
constexpr std::uint8_t kMarkerAttr = 0x01;
constexpr std::uint8_t kBlankAttr = 0x0F;
constexpr std::uint8_t kNormalAttr = 0x03;
constexpr std::uint8_t kHighlightAttr = 0x21;

struct Label {
    std::uint8_t col, row;
    std::string_view text;
    std::uint8_t attr;
};

constexpr std::string_view kMarker = "<Changed by Zemko>";

constexpr Label kLabels[] = {
    {2, 2, "Name", kLabelAttr},          {9, 2, kMarker, kMarkerAttr},
    {2, 3, "Origin", kLabelAttr},
    {2, 5, "Read security", kLabelAttr}, {25, 5, "Type", kLabelAttr},       {53, 5, "AltGroup1", kLabelAttr},
    {2, 6, "A flag", kLabelAttr},        {25, 6, "Status", kLabelAttr},     {53, 6, "AltGroup2", kLabelAttr},
    {2, 7, "B flag", kLabelAttr},        {25, 7, "Users", kLabelAttr},      {53, 7, "AltGroup3", kLabelAttr},
    {2, 8, "C flag", kLabelAttr},        {25, 8, "Days old", kLabelAttr},   {53, 8, "AllGroups", kLabelAttr},
    {2, 9, "D flag", kLabelAttr},        {25, 9, "Days rcvd", kLabelAttr},  {53, 9, "NetReply", kLabelAttr},
    {25, 10, "Max msgs", kLabelAttr},
    {2, 11, "Write security", kLabelAttr}, {25, 11, "Echoinfo", kLabelAttr},
    {2, 12, "A flag", kLabelAttr},       {25, 12, "Combined", kLabelAttr},
    {2, 13, "B flag", kLabelAttr},       {25, 13, "Attaches", kLabelAttr},
    {2, 14, "C flag", kLabelAttr},       {25, 14, "SoftCRs", kLabelAttr},
    {2, 15, "D flag", kLabelAttr},       {25, 15, "Deletes", kLabelAttr},
    {25, 16, "AKA", kLabelAttr},
    {2, 17, "Sysop security", kLabelAttr}, {25, 17, "Age", kLabelAttr},
    {2, 18, "A flag", kLabelAttr},       {25, 18, "Group", kLabelAttr},
    {2, 19, "B flag", kLabelAttr},       {25, 19, "Area type", kLabelAttr}, {35, 19, kMarker, kMarkerAttr},
    {2, 20, "C flag", kLabelAttr},       {25, 20, "JAMbase", kLabelAttr},   {35, 20, kMarker, kMarkerAttr},
    {2, 21, "D flag", kLabelAttr},
};

class ImageBuilder {
public:
    constexpr void Put(int col, int row, std::uint8_t ch, std::uint8_t attr) {
        const std::size_t at = (static_cast<std::size_t>(row) * platform::kScreenCols + static_cast<std::size_t>(col)) * 2;
        grid[at] = ch;
        grid[at + 1] = attr;
    }
    constexpr void Text(int col, int row, std::string_view text, std::uint8_t attr) {
        for (char c : text) Put(col++, row, static_cast<std::uint8_t>(c), attr);
    }
    platform::CellGrid grid{};
};

constexpr platform::CellGrid BuildImage() {
    constexpr int kRight = platform::kScreenCols - 1;
    constexpr int kBottom = screen::kPromptRow - 1;  // the frame's; the prompt line lies below it
    ImageBuilder b;
    for (int row = 0; row < platform::kScreenRows; ++row)
        for (int col = 0; col < platform::kScreenCols; ++col) b.Put(col, row, ' ', kBlankAttr);
    // A frame of double horizontal and single vertical lines, the title in its top line.
    b.Put(0, 0, 0xD5, kFrameAttr);
    for (int col = 1; col <= 63; ++col) b.Put(col, 0, 0xCD, kFrameAttr);
    b.Put(kRight, 0, 0xB8, kFrameAttr);
    for (int row = 1; row < kBottom; ++row) {
        b.Put(0, row, 0xB3, kFrameAttr);
        b.Put(kRight, row, 0xB3, kFrameAttr);
    }
    b.Put(0, kBottom, 0xD4, kFrameAttr);
    for (int col = 1; col < kRight; ++col) b.Put(col, kBottom, 0xCD, kFrameAttr);
    b.Put(kRight, kBottom, 0xBE, kFrameAttr);
    for (const Label& label : kLabels) b.Text(label.col, label.row, label.text, label.attr);
    return b.grid;
}

// The fixed screen image: frame, labels and markers; the title goes over it.
constexpr platform::CellGrid kImage = BuildImage();

// The title and the blank after it end one cell before the right corner;
// one blank in the lead colour stands before them.
void DrawTitle(screen::Toolkit& tk, std::string_view title) {
    constexpr std::size_t kRoom = platform::kScreenCols - 3;
    const std::string shown = std::string(title.substr(0, kRoom - 1)) + ' ';
    const auto col = static_cast<std::uint8_t>(platform::kScreenCols - 1 - shown.size());
    tk.WriteAt(static_cast<std::uint8_t>(col - 1), 0, kTitleLeadAttr, " ");
    tk.WriteAt(col, 0, kTitleAttr, shown);
}

// Where the markers stand: the name behind its label, the JAMbase behind
// its own as far as the frame leaves room.
constexpr std::uint8_t kNameCol = 9, kNameRow = 2;
constexpr std::uint8_t kJamBaseCol = 35, kJamBaseRow = 20;
constexpr std::uint8_t kReadOnlyAttr = 0x0F;

void DrawNameAndPath(screen::Toolkit& tk, const AreaRecord& record) {
    constexpr std::size_t kJamBaseRoom = platform::kScreenCols - 1 - kJamBaseCol;
    tk.WriteAt(kNameCol, kNameRow, kReadOnlyAttr, screen::PadRight(record.Name(), kMarker.size()));
    tk.WriteAt(kJamBaseCol, kJamBaseRow, kReadOnlyAttr,
               screen::PadRight(record.JAMbase().substr(0, kJamBaseRoom), kMarker.size()));
}

void DrawNormal(screen::Toolkit& tk, const FormField& field, const AreaRecord& record) {
    tk.WriteAt(field.col, field.row, kNormalAttr, screen::PadRight(ShownValue(field, record), field.displayWidth));
}

void DrawHighlighted(screen::Toolkit& tk, std::uint8_t number, const FormField& field, const AreaRecord& record) {
    // An empty origin line still shows where the field is.
    if (number == 1) tk.WriteAt(field.col, field.row, kHighlightAttr, " ");
    tk.WriteAt(field.col, field.row, kHighlightAttr, ShownValue(field, record));
}

// Edits the fields from `fieldNo` on until Esc.
void EditFields(screen::Toolkit& tk, AreaRecord& record, std::uint8_t& fieldNo, screen::ExitCode& exitCode) {
    while (exitCode != screen::kExitEsc) {
        if (fieldNo == 0) {
            fieldNo = kFieldCount;
            continue;
        }
        if (fieldNo == kFieldCount + 1) {
            fieldNo = 1;
            continue;
        }
        const FormField& field = Field(fieldNo);
        const std::uint8_t visited = fieldNo;
        tk.ShowPrompt(FieldHelp(field));
        DrawHighlighted(tk, visited, field, record);
        EditRecordField(tk, field, record, exitCode, fieldNo);
        DrawNormal(tk, field, record);
    }
}

}  // namespace

void RecordForm(screen::Toolkit& tk, const RecordFormView& view, AreaRecord& record, const RecordFormSave& how) {
    // Without memory for the save the form still works; it then has no
    // screen to give back and must not close a save made by someone else.
    const bool saved = tk.SaveRect(0, 0, tk.LastCol(), tk.LastRow()) != -1;
    const std::uint16_t rowBytes = tk.RowBytes();
    for (std::uint8_t row = 0; row < platform::kScreenRows; ++row)
        std::memcpy(tk.Console().Cells().data() + tk.CellAddress(0, row), kImage.data() + row * rowBytes, rowBytes);
    DrawTitle(tk, view.title);
    if (view.showsNameAndPath) DrawNameAndPath(tk, record);
    for (std::uint8_t n = 1; n <= kFieldCount; ++n) DrawNormal(tk, Field(n), record);
    tk.InsertModeOff();

    std::uint8_t fieldNo = 1;
    screen::ExitCode exitCode = screen::kExitNone;
    for (;;) {
        try {
            EditFields(tk, record, fieldNo, exitCode);
        } catch (platform::EndRequested& end) {
            // Asked to end while the form is open: it is left as Esc leaves
            // it, the edits saved, and the sysop learns so once the screen
            // is gone (no box can be answered now).
            end.report = how.endReport(how.save(record));
            throw;
        }
        // While another copy changes the board, the form stays with its
        // edits, where the busy box leaves it: a later Esc saves them.
        const files::Outcome outcome = how.save(record);
        ShowNotices(tk, outcome);
        if (outcome.ending != files::Ending::kBusy) break;
        exitCode = screen::kExitNone;
    }
    if (saved) tk.CloseSaved(true);
}

void GlobalRecordForm(screen::Toolkit& tk, files::FileConventions& files, AreaRecord& globalRecord) {
    const RecordFormSave toSettings{
        [&files](const AreaRecord& record) { return SaveSettings(files, record); },
        [](const files::Outcome& outcome) {
            std::string report = outcome.Done() ? texts::FormEndedSaved() : texts::FormEndedNotSaved();
            if (!outcome.Done() && !outcome.notices.empty() && !outcome.notices.front().cause)
                report += " " + outcome.notices.front().text;
            return report;
        }};
    RecordForm(tk, {"Global Record"}, globalRecord, toSettings);
}

}  // namespace af::area
