// Area creation: every definition of kind 3 in the selected group of the
// source configuration becomes a new AreaRecord, a copy of the GlobalRecord
// with the definition's name and message-base path, and a new last AreaIndex
// entry that points at it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "area/area_record.h"
#include "files/file_conventions.h"
#include "files/outcome.h"

namespace af::maint {

// Areas are gathered in batches of at most this many. Room for exactly a
// batch's entries is taken at the end of the AreaIndex before its records
// are written, and the entries follow once the records are on disk, so a
// full disk still takes them and no entry names a record that is not there.
// Each batch costs two flushes to disk and holds its records in memory
// (224 bytes each, 3.5 MiB), to write them again after a failed flush; a
// power cut during one may leave its room behind as empty positions at the
// end of the index, up to one batch of them: a quarter of what an index can
// hold. A full board of 65535 areas takes four batches.
inline constexpr std::size_t kCreationBatchRecords = 16384;

struct CreationRequest {
    std::string sourceConfigPath;
    std::string sourceFileName;  // "SOURCE.CFG", for messages
    std::uint32_t sourceAreaOffset = 0;
    std::uint8_t selectedGroup = 1;  // 1..26 for A..Z
    std::uint8_t nameSource = 0;     // 0: first name text, 1: second
    // Asked about each area before it is made, its name and path filled in;
    // false passes the definition over. None: every definition taken is made.
    std::function<bool(const area::AreaRecord&)> admit;
    // Records to a batch; tests take fewer, to see many batches.
    std::size_t batchRecords = kCreationBatchRecords;
    // False: no last notice with the count, for a trial run whose caller
    // tells what it would make (its areas are in place nowhere).
    bool tellCount = true;
};

// What the caller sees of a run while it reads the definitions; nothing,
// unless it says otherwise (the interactive program shows the status text
// and turns the spinner).
class CreationProgress {
public:
    virtual ~CreationProgress() = default;
    // The definitions are about to be read.
    virtual void Began() {}
    // One more definition is about to be read.
    virtual void Step() {}
    // Asked before each definition: true stops the run there, as the end of
    // the definitions would, the areas made so far put on disk.
    virtual bool StopAsked() { return false; }
    // Every definition is read, or the run stopped, and the areas made are
    // on disk; not after a fatal error.
    virtual void Ended() {}
};

// What a run did and what it says, for the caller to tell its own way.
struct CreationOutcome {
    std::uint64_t made = 0;  // areas appended and indexed, on disk
    // How the run ended, and what it has to say in the order met: why it
    // made nothing, or what stopped it.
    files::Outcome work;
    // The last notice: how many areas were made. None when nothing was done,
    // for a trial run, and when a fatal error ended a run that went through.
    std::optional<files::Notice> count;
    // A failed read of the definitions, or a failed close, that ends the run
    // (its cause kept), the areas made so far in place. The caller tells the
    // notices first and then ends with it (FileConventions::FatalError): a
    // disk that fails every operation also fails the closes, and what was
    // made is still seen.
    std::optional<std::string> fatal;
    // The progress asked the run to stop before every definition was read.
    bool stopAsked = false;

    // Every definition was read and every area taken made.
    bool Finished() const { return work.Done() && !fatal; }
    // Every notice, the count last.
    files::Outcome Told() const;
};

// Leaves the GlobalRecord's Name and JAMbase as the last area made took them.
// Any other fatal error comes before an area can be made, and ends the run at
// once (FatalExit). A run ended under it (the terminal gone, an end asked
// for) puts the areas made on disk and passes the exception on.
CreationOutcome CreateAreas(files::FileConventions& files, const CreationRequest& request,
                            area::AreaRecord& globalRecord, CreationProgress& progress);

// The status text while the definitions are read.
std::string CreationStatusText();

// What standard error says of a run asked to end in the middle: how many
// areas it made, each of them in the index.
std::string CreationEndedReport(std::uint64_t made);

}  // namespace af::maint
