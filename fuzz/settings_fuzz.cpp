// The settings loader on any file, then the Global Record form shown over
// what it loaded and left at once: a file of a record or more loads its
// first record and is saved back byte for byte as one record; a shorter one
// is the fatal read failure and stays as it was.
#include <cstddef>
#include <cstdint>

#include "area/global_record_form.h"
#include "area/settings.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace af;
    fuzz::Directory();
    testing::WriteBytes("AREAFORG.SET", testing::Bytes(data, data + size));
    fuzz::FuzzProgram p;
    try {
        area::LoadSettings(p.program.files, p.program.startup.globalRecord);
    } catch (const files::FatalExit&) {
        fuzz::Require(size < area::kAreaRecordSize, "only a file shorter than a record fails to load");
        fuzz::Require(testing::ReadBytes("AREAFORG.SET") == std::vector<std::uint8_t>(data, data + size),
                      "a file that failed to load stays as it was");
        return 0;
    }
    fuzz::Require(size >= area::kAreaRecordSize, "a short file is no template");
    fuzz::Require(std::equal(data, data + area::kAreaRecordSize, p.program.startup.globalRecord.Raw().begin()),
                  "the first record is loaded as it stands");

    // Every field shown as the record holds it, then Esc: the form saves.
    p.keys.Char(27);
    for (int i = 0; i < 8; ++i) p.keys.Char(' ');  // for range boxes on the way out
    try {
        area::GlobalRecordForm(p.program.tk, p.program.files, p.program.startup.globalRecord);
    } catch (const testing::ScriptExhausted&) {
        fuzz::Broken("the form did not end on Esc");
    }
    fuzz::Require(p.tk.SavedDepth() == 0, "the form gives its saved screen back");
    const std::vector<std::uint8_t> saved = testing::ReadBytes("AREAFORG.SET");
    fuzz::Require(saved.size() == area::kAreaRecordSize, "the settings file is saved as one record");
    fuzz::Require(std::equal(saved.begin(), saved.end(), p.program.startup.globalRecord.Raw().begin()),
                  "the saved record is the template in memory");
    return 0;
}
