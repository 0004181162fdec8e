// Board files kept by a DOS emulator may be in any case: each name is found
// whatever its case on disk, a new one is made as asked, and two names that
// differ only by case are refused with a box naming both.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "board/file_services.h"
#include "board/record_files.h"
#include "board_paths.h"
#include "byte_files.h"
#include "files/file_conventions.h"
#include "simulated_file_system.h"
#include "whole_program_run.h"

namespace af::testing {
namespace {

struct LocateCase {
    const char* what;
    std::vector<std::string> onDisk;
    std::string asked;
    std::string found;  // the path used
    std::string clash;  // the second name, when two match
};

TEST(NameCase, EachNameIsFoundWhateverItsCase) {
    const LocateCase cases[] = {
        {"exact", {"AREAS.DAT"}, "AREAS.DAT", "AREAS.DAT", ""},
        {"lower case on disk", {"areas.dat", "areas.idx"}, "AREAS.DAT", "areas.dat", ""},
        {"mixed case on disk", {"Areas.Dat"}, "AREAS.DAT", "Areas.Dat", ""},
        {"none: made as asked", {"areas.idx"}, "AREAS.DAT", "AREAS.DAT", ""},
        {"in a directory", {"cfg/source.cfg"}, "cfg/SOURCE.CFG", "cfg/source.cfg", ""},
        {"the directory's case is the caller's", {"cfg/source.cfg"}, "CFG/SOURCE.CFG", "CFG/SOURCE.CFG", ""},
        {"two: the exact one first", {"areas.dat", "AREAS.DAT"}, "AREAS.DAT", "AREAS.DAT", "areas.dat"},
        {"two, neither exact", {"Areas.dat", "areas.DAT"}, "AREAS.DAT", "Areas.dat", "areas.DAT"},
        {"a longer name is another file", {"AREAS.DAT.OLD", "XAREAS.DAT"}, "AREAS.DAT", "AREAS.DAT", ""},
    };
    for (const LocateCase& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedFileSystem disk;
        for (const std::string& name : c.onDisk) {
            if (name.find('/') != std::string::npos) disk.MakeDirectory(name.substr(0, name.find('/')));
            disk.WriteFile(name, BytesOf(name));
        }
        board::FileServices services(disk);
        std::string found;
        const int error = services.Locate(c.asked, found);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(error, c.clash.empty() ? 0 : ENOTUNIQ);
        const auto clash = services.TakeNameClash();
        ASSERT_EQ(clash.has_value(), !c.clash.empty());
        if (clash) {
            EXPECT_EQ(clash->first, c.found);
            EXPECT_EQ(clash->second, c.clash);
        }
    }
}

TEST(NameCase, RecordFilesAndNameOperationsUseTheNameOnDisk) {
    SimulatedFileSystem disk;
    disk.WriteFile("areas.idx", Bytes{1, 0, 2, 0});
    board::FileServices services(disk);

    board::RecordFile index(services, "AREAS.IDX");
    index.OpenExisting(2);
    ASSERT_TRUE(services.IOSucceeded());
    EXPECT_EQ(index.Size(), 2u);
    index.Close();

    EXPECT_TRUE(services.Exists("AREAS.IDX"));
    services.LinkOrCopy("AREAS.IDX", "AREAS.BAK");  // a new name: made as asked
    ASSERT_TRUE(services.IOSucceeded());
    disk.WriteFile("areas.$$$", Bytes{3, 0});
    services.Replace("areas.$$$", "AREAS.IDX");  // replaces areas.idx, makes no second index
    ASSERT_TRUE(services.IOSucceeded());
    EXPECT_EQ(disk.NamesIn("."), (std::vector<std::string>{"AREAS.BAK", "areas.idx"}));
    EXPECT_EQ(disk.ReadFile("areas.idx"), (Bytes{3, 0}));
    services.Erase("areas.bak");
    ASSERT_TRUE(services.IOSucceeded());
    EXPECT_EQ(disk.NamesIn("."), (std::vector<std::string>{"areas.idx"}));

    board::RecordFile created(services, "AREAS.DAT");
    created.Create(224);
    ASSERT_TRUE(services.IOSucceeded());
    created.Close();
    EXPECT_EQ(disk.NamesIn("."), (std::vector<std::string>{"AREAS.DAT", "areas.idx"}));
}

std::string Lower(std::string name) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// The name and bytes of every file on the disk, sorted by name.
std::vector<std::pair<std::string, Bytes>> FilesOn(const SimulatedFileSystem& disk) {
    std::vector<std::pair<std::string, Bytes>> files;
    for (const auto& [name, file] : disk.CurrentState().files) files.emplace_back(name, file.bytes);
    return files;
}

// A board as a DOS emulator leaves it, every file in lower case, is worked
// on in place: each path leaves the same bytes as on the board in upper case,
// under the names it found.
TEST(NameCase, ABoardInLowerCaseIsWorkedOnInPlace) {
    for (const BoardPath& path : FileTouchingPaths()) {
        if (!path.shape.areaFiles || !path.shape.settings) continue;  // new files are made in upper case
        SCOPED_TRACE(path.name);
        const DiskState board = MakeBoard(path.shape).ToDisk();
        std::vector<std::pair<std::string, Bytes>> expected;
        {
            SimulatedBoardProgram upper(board);
            ASSERT_TRUE(upper.Run(path.script).returned);
            for (const auto& [name, bytes] : FilesOn(upper.disk)) expected.emplace_back(Lower(name), bytes);
        }
        DiskState lowerCaseBoard;
        for (const auto& [name, file] : board.files) lowerCaseBoard.files[Lower(name)] = file;
        SimulatedBoardProgram lower(lowerCaseBoard);
        const RunResult r = lower.Run(path.script);
        ASSERT_TRUE(r.returned) << r.escaped;
        for (const std::string& box : r.Boxes()) EXPECT_FALSE(IsTroubleBox(box)) << box;
        EXPECT_EQ(FilesOn(lower.disk), expected);
    }
}

TEST(NameCase, TwoNamesDifferingOnlyByCaseAreRefusedNamingBoth) {
    const BoardFiles before = MakeBoard();
    DiskState board = before.ToDisk();
    board.files["areas.dat"].bytes = Bytes(448, 0);
    SimulatedBoardProgram run(board);
    const RunResult r = run.Run(keys::F10);
    ASSERT_TRUE(r.returned) << r.escaped;
    ASSERT_FALSE(r.Boxes().empty());
    EXPECT_EQ(r.Boxes().back(), "Error: Two files differ only in case: AREAS.DAT and areas.dat");
    EXPECT_EQ(BoardFiles::Of(run.disk.CurrentState()).files, before.files);
    EXPECT_EQ(run.disk.ReadFile("areas.dat").size(), 448u);
}

// The configuration directory may be given by a path too long for the box:
// the box names the two files, and the closing lines keep the whole paths.
TEST(NameCase, AClashInALongDirectoryNamesBothFilesInTheBox) {
    const std::string directory = "/srv/" + std::string(48, 'c') + "/configuration";
    SimulatedBoardProgram run(MakeBoard().ToDisk());
    run.disk.MakeDirectory("/srv");
    run.disk.MakeDirectory("/srv/" + std::string(48, 'c'));
    run.disk.MakeDirectory(directory);
    run.disk.WriteFile(directory + "/SOURCE.CFG", Bytes(16, 0));
    run.disk.WriteFile(directory + "/source.cfg", Bytes(16, 0));
    run.env.values["AREAFORGE_SOURCE"] = directory;
    const RunResult r = run.Run(keys::F10);
    ASSERT_FALSE(r.Boxes().empty()) << r.escaped;
    EXPECT_EQ(r.Boxes().front(), "Error: Two files differ only in case: SOURCE.CFG and source.cfg");
    const std::vector<files::FailureCause>& causes = run.program.files.Causes().All();
    ASSERT_FALSE(causes.empty());
    EXPECT_EQ(causes.back().message, "Two files differ only in case: " + directory + "/SOURCE.CFG and " + directory +
                                         "/source.cfg");
}

// A directory of many names is listed once per operation, however many of
// its files the operation looks up: once for a command that reads, once
// more for a change or a check (afresh, as it takes the board lock), once
// for the start-up of the program.
TEST(NameCase, EachOperationListsTheDirectoryOnce) {
    struct Case {
        const char* what;
        Script script;
        int listings;
    };
    const auto command = [](std::vector<std::string> args) {
        Script script;
        script.command = std::move(args);
        return script;
    };
    const std::vector<Case> cases = {
        {"the start-up and Esc", Script([](ScriptedKeys&) {}), 1},
        {"list", command({"list"}), 1},
        {"check", command({"check"}), 2},
        {"insert", command({"insert", "1", "1"}), 2},
        {"undo", command({"undo", "--force"}), 2},
        {"create", command({"create", "A"}), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedBoardProgram run(MakeBoard().ToDisk());
        for (int k = 0; k < 500; ++k) run.disk.WriteFile("NOTE" + std::to_string(k) + ".TXT", Bytes(1, 0));
        int listings = 0;
        run.faults.afterOp = [&](const FileOperation& o) { listings += o.op == FileOp::kList; };
        const RunResult r = run.Run(c.script);
        ASSERT_TRUE(r.returned) << r.escaped;
        EXPECT_EQ(listings, c.listings);
    }
}

}  // namespace
}  // namespace af::testing
