#include "maint/create_areas.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "board/record_files.h"
#include "files/board_change.h"
#include "files/source_layout.h"
#include "maint/area_appender.h"
#include "maint/area_files.h"
#include "maint/maint_texts.h"
#include "platform/console.h"

namespace af::maint {
namespace {

using board::RecordFile;

// True when the file still has the version and the layout that put its
// definitions at `areaOffset` when the program started. A file now too short
// for its header has changed; a header that cannot be read is a failure.
bool SourceUnchanged(files::FileConventions& files, RecordFile& source, const std::string& fileName,
                     std::uint32_t areaOffset) {
    using files::source_layout::kBlockArea;
    source.Seek(kBlockArea - 1);
    files.Check(files::SeekFailureText(), fileName);
    const bool tooShort = source.AtEnd();
    // A size that cannot be learnt leaves the header unread: a read failure.
    files.Check(files::ReadFailureText(), fileName);
    if (tooShort) return false;
    files::SourceReader reader(files, source, fileName);
    const std::optional<files::SourceHeader> header = files::ReadSourceHeader(reader);
    return header && kBlockArea + header->DefinitionsBehindHeader() == areaOffset;
}

bool TakesDefinition(const std::uint8_t* def, std::uint8_t selectedGroup) {
    return files::DefinitionKind(def) == files::source_layout::kAreaKind &&
           files::DefinitionGroup(def) == selectedGroup - 1;
}

void FillFromDefinition(const std::uint8_t* def, std::uint8_t nameSource, area::AreaRecord& record) {
    record.SetName(files::DefinitionName(def, nameSource == 1).substr(0, area::kNameCapacity));
    record.SetJAMbase(files::DefinitionPath(def));
}

// The area the definition would make, the GlobalRecord left as it is.
area::AreaRecord Filled(const area::AreaRecord& globalRecord, const std::uint8_t* def, std::uint8_t nameSource) {
    area::AreaRecord area = globalRecord;
    FillFromDefinition(def, nameSource, area);
    return area;
}

// Whether the definition makes an area: one of the group, which the caller,
// when it asks, admits.
bool Admitted(const CreationRequest& request, const area::AreaRecord& globalRecord, const std::uint8_t* def) {
    if (!TakesDefinition(def, request.selectedGroup)) return false;
    return !request.admit || request.admit(Filled(globalRecord, def, request.nameSource));
}

// Closes a file of the run; on failure its message, the cause kept under it,
// for the caller to end the run with once the run's notices are told.
std::optional<std::string> Closed(files::FileConventions& files, RecordFile& file, const std::string& name) {
    file.Close();
    if (files.IOSucceeded()) return std::nullopt;
    std::string message = files::FailureMessage(files::CloseFailureText(), name);
    files.NoteFileFailure(message);
    return message;
}

// The source configuration, open for reading with its first byte locked.
class OpenSource {
public:
    OpenSource(files::FileConventions& files, const CreationRequest& request)
        : files_(files), name_(request.sourceFileName), file_(files.Fs(), request.sourceConfigPath) {
        file_.OpenForReading(1);
        files.Check(files::OpenFailureText(), name_);
        file_.LockRecords(0, 1);
    }

    RecordFile& File() { return file_; }
    const std::string& Name() const { return name_; }
    std::optional<std::string> Close() {
        file_.UnlockRecords(0, 1);
        return Closed(files_, file_, name_);
    }

private:
    files::FileConventions& files_;
    const std::string& name_;
    RecordFile file_;
};

// Reads the definitions from where the source stands to its end, each after
// a step of the progress, and hands each to `take` until it says to stop or
// the progress asks to (`stopAsked`). A read that fails is kept with its
// cause, and its message returned.
template <class Take>
std::optional<std::string> ReadDefinitions(files::FileConventions& files, OpenSource& source,
                                           CreationProgress& progress, Take take, bool& stopAsked) {
    RecordFile& file = source.File();
    const auto readFailed = [&] {
        std::string message = files::FailureMessage(files::ReadFailureText(), source.Name());
        files.NoteFileFailure(message, texts::InsideDefinition());
        return message;
    };
    std::array<std::uint8_t, files::source_layout::kAreaDefSize> def{};
    for (;;) {
        const bool atEnd = file.AtEnd();
        if (!files.IOSucceeded()) return readFailed();
        if (atEnd) return std::nullopt;
        progress.Step();
        if (progress.StopAsked()) {
            stopAsked = true;
            return std::nullopt;
        }
        file.Read(def.data(), def.size());
        if (!files.IOSucceeded()) return readFailed();
        if (!take(def.data())) return std::nullopt;
    }
}

// The last notice: how many areas were made, after whatever stopped the run
// (a full file was told with a beep of its own).
files::Notice CountNotice(const AreaAppender& appender) {
    std::string text = appender.Stopped() ? texts::CreationStopped() : texts::CreationDone();
    text += ' ' + std::to_string(appender.AreasIndexed()) + '.';
    return {text, !appender.Stopped() || appender.Failed()};
}

CreationOutcome NothingDone(files::Outcome why) { return {0, std::move(why), {}, {}}; }

}  // namespace

files::Outcome CreationOutcome::Told() const {
    files::Outcome told = work;
    if (count) told.Tell(*count);
    return told;
}

std::string CreationStatusText() { return texts::CreationInProgress(); }

std::string CreationEndedReport(std::uint64_t made) {
    return texts::CreationEndedReport1() + std::to_string(made) + texts::CreationEndedReport2() + AreaIndexName() +
           '.';
}

CreationOutcome CreateAreas(files::FileConventions& files, const CreationRequest& request,
                            area::AreaRecord& globalRecord, CreationProgress& progress) {
    // The record and entry counts are read below, under the lock.
    files::BoardChange change(files);
    if (!change.Begin()) return NothingDone(change.Refusal());
    if (files::Outcome ready = EnsureAreaFiles(files); !ready.Done())
        return NothingDone(change.WithRecovered(std::move(ready)));

    OpenSource source(files, request);
    if (!SourceUnchanged(files, source.File(), source.Name(), request.sourceAreaOffset)) {
        CreationOutcome outcome = NothingDone(change.WithRecovered(
            files::EndedWith(files::Ending::kRefused, {FileNotice(source.Name(), texts::SourceChanged()), true})));
        outcome.fatal = source.Close();
        return outcome;
    }

    RecordFile areaFile(files.Fs());
    BindAreaFile(areaFile);
    OpenAreaFile(files, areaFile);
    const std::uint64_t records = RecordCount(files, areaFile);
    areaFile.Seek(records);
    files.Check(files::SeekFailureText(), AreaFileName());

    RecordFile areaIndex(files.Fs());
    BindAreaIndex(areaIndex);
    OpenAreaIndex(files, areaIndex);
    const std::uint64_t entries = RecordCount(files, areaIndex);
    areaIndex.Seek(entries);
    files.Check(files::SeekFailureText(), AreaIndexName());

    // The first close that fails ends the closing; the handles close the rest.
    const auto closeAll = [&]() -> std::optional<std::string> {
        if (std::optional<std::string> failed = source.Close()) return failed;
        if (std::optional<std::string> failed = Closed(files, areaFile, AreaFileName())) return failed;
        return Closed(files, areaIndex, AreaIndexName());
    };
    std::optional<files::Notice> refusal = RefuseAreaFileBeyondLimit(records);
    if (!refusal) refusal = RefuseAreaIndexBeyondLimit(entries);
    if (!refusal) refusal = RefuseHalfWrittenIndex(files, areaIndex);
    if (refusal) {
        CreationOutcome outcome =
            NothingDone(change.WithRecovered(files::EndedWith(files::Ending::kRefused, std::move(*refusal))));
        outcome.fatal = closeAll();
        return outcome;
    }

    AreaAppender appender(files, areaFile, areaIndex, records, entries, request.batchRecords);
    progress.Began();
    source.File().Seek(request.sourceAreaOffset);
    files.Check(files::SeekFailureText(), source.Name());
    const std::uint64_t sourceSize = source.File().Size();
    files.IOSucceeded();  // a size that cannot be learnt only leaves the memory to grow
    appender.Expect((sourceSize - std::min<std::uint64_t>(sourceSize, request.sourceAreaOffset)) /
                    files::source_layout::kAreaDefSize);
    const auto take = [&](const std::uint8_t* def) {
        if (!Admitted(request, globalRecord, def)) return true;
        if (!appender.Room()) return false;
        FillFromDefinition(def, request.nameSource, globalRecord);
        appender.Append(globalRecord);
        return !appender.Stopped();
    };
    std::optional<std::string> readFailure;
    bool stopAsked = false;
    try {
        readFailure = ReadDefinitions(files, source, progress, take, stopAsked);
    } catch (platform::EndRequested& end) {
        // Asked to end in the middle: the areas made so far get their
        // entries before the files close, and the sysop learns how many
        // there are once the screen is gone.
        appender.Finish();
        end.report = CreationEndedReport(appender.AreasIndexed());
        throw;
    } catch (...) {
        // The run is ended under the work (the terminal went away): the
        // areas made so far get their entries before the files close.
        appender.Finish();
        throw;
    }
    appender.Finish();  // the areas made so far stay in both files, after a failed read too

    CreationOutcome outcome{appender.AreasIndexed(),
                            change.WithRecovered(
                                {appender.Stopped() ? files::Ending::kStopped : files::Ending::kDone, appender.Told()}),
                            {},
                            {},
                            stopAsked};
    if (stopAsked) outcome.work.ending = files::Ending::kStopped;
    if (readFailure) {
        outcome.work.ending = files::Ending::kStopped;
        outcome.fatal = readFailure;
        return outcome;
    }
    progress.Ended();
    // The count comes after whatever stopped the run. After a failure it is
    // told even when a close then fails: a disk that fails every operation
    // also fails the closes, and the count is still seen. Else a close that
    // fails ends the run before it.
    if (appender.Failed()) {
        if (request.tellCount) outcome.count = CountNotice(appender);
        outcome.fatal = closeAll();
    } else {
        outcome.fatal = closeAll();
        if (!outcome.fatal && request.tellCount) outcome.count = CountNotice(appender);
    }
    return outcome;
}

}  // namespace af::maint
