// The settings file: the one stored copy of the GlobalRecord, the template
// from which new areas are made, and the template's defaults.
#pragma once

#include <string>

#include "area/area_record.h"
#include "files/file_conventions.h"
#include "files/outcome.h"

namespace af::area {

// The settings file's name, relative to the current directory.
std::string SettingsFileName();

// Fills the record with the defaults: all zero but Attribute (bit 8 set) and
// the default origin line.
void SetDefaults(AreaRecord& globalRecord);

// Reads the first record of the settings file into the GlobalRecord; a file
// that does not exist gives the defaults in silence. A file that exists but
// cannot be opened, read (shorter than one record) or closed is fatal and is
// left as it is.
void LoadSettings(files::FileConventions& files, AreaRecord& globalRecord);

// Writes the GlobalRecord as the settings file's one record. The record goes
// to a temporary file that is flushed to the disk and then renamed over the
// old file, so a failed save leaves the old file whole. Failures are fatal.
// The save is a change of the board: while another copy holds it, nothing
// is written, and the outcome says so and which: the lock busy, or not to be
// had at all.
files::Outcome SaveSettings(files::FileConventions& files, const AreaRecord& globalRecord);

}  // namespace af::area
