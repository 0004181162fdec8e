// The record form: the full-screen editor of one area record, the 35 fields
// of the Global Record form over any record. The Global Record form is the
// form over the template record, saved to the settings file; the area
// editor is the same form over one area of the board.
#pragma once

#include <functional>
#include <string>

#include "area/area_record.h"
#include "files/file_conventions.h"
#include "files/outcome.h"
#include "screen/toolkit.h"

namespace af::area {

// What the form shows besides the fields.
struct RecordFormView {
    // Set into the top frame line, ending one cell before its right corner.
    std::string title;
    // Where the form has its three markers: the record's name and JAMbase,
    // which are no fields of the form. Without them (the template, which
    // has neither until an area is made from it) the markers stand.
    bool showsNameAndPath = false;
};

// How the form's record leaves it.
struct RecordFormSave {
    // Saves the record as edited. While another copy changes the board
    // (kBusy) the form stays open with its edits; any other ending closes it
    // once its notices are seen.
    std::function<files::Outcome(const AreaRecord&)> save;
    // What the closing lines say when the program was asked to end inside
    // the form: the outcome of the save made then.
    std::function<std::string(const files::Outcome&)> endReport;
};

// Shows the record on the form and lets the operator edit its fields until
// Esc; then saves it as `how` says and gives the screen back.
void RecordForm(screen::Toolkit& tk, const RecordFormView& view, AreaRecord& record, const RecordFormSave& how);

// Shows the GlobalRecord on the form and lets the operator edit its fields
// until Esc; then saves it to the settings file and gives the screen back.
void GlobalRecordForm(screen::Toolkit& tk, files::FileConventions& files, AreaRecord& globalRecord);

}  // namespace af::area
