// The board every file-touching path of the program is tried on, and the
// paths themselves: the keys that take a whole program run through one of
// them, and how that path changes the board.
#pragma once

#include <cctype>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "area/area_record.h"
#include "area/settings.h"
#include "board_invariants.h"
#include "board_writer.h"
#include "faulty_file_system.h"
#include "memory_console.h"
#include "whole_program_run.h"

namespace af::testing {


struct BoardShape {
    bool settings = true;   // AREAFORG.SET holds a stored template
    bool areaFiles = true;  // AREAS.DAT, AREAS.IDX and an older AREAS.BAK
    std::uint32_t definitions = 40;
    std::uint32_t groups = 3;  // groups A.. the definitions are spread over
};

// The board's files, as a board of that shape holds them.
inline BoardFiles MakeBoard(const BoardShape& shape = {}) {
    BoardFiles b;
    for (const std::string& name : BoardFileNames()) b.Set(name, std::nullopt);
    board_writer::BoardOptions o;
    o.areas = shape.definitions;
    o.groups = shape.groups;
    b.Set("SOURCE.CFG", board_writer::SyntheticSource(o).Bytes());
    b.Set("BOARD.CFG", board_writer::BoardConfigBytes(768, 7168));
    if (shape.settings) {
        area::AreaRecord r;
        area::SetDefaults(r);
        r.SetOrigin("The old origin line");
        b.Set("AREAFORG.SET", Bytes(r.Raw().begin(), r.Raw().end()));
    }
    if (shape.areaFiles) {
        b.Set("AREAS.DAT", board_writer::SyntheticAreaFile(5, 3));
        b.Set("AREAS.IDX", IndexBytes({1, 2, 0, 3, 4, 0, 5}));
        b.Set("AREAS.BAK", IndexBytes({1, 2, 3}));
    }
    return b;
}

// Writes the board into the current directory and returns it as written.
inline BoardFiles WriteBoard(const BoardShape& shape = {}) {
    const BoardFiles b = MakeBoard(shape);
    b.Restore();
    return b;
}

namespace keys {
inline void Down(testing::ScriptedKeys& k, int times) {
    for (int i = 0; i < times; ++i) k.Extended(platform::scan::kDown);
}
inline void F10(testing::ScriptedKeys& k) { k.Extended(platform::scan::kF10); }
}  // namespace keys

struct BoardPath {
    std::string name;
    BoardShape shape;
    Script script;
    Update update;
    // The board's directory takes no new file (nor gives up a name): only
    // the files in it can be written.
    bool fixedNames = false;
};

// The file system's refusal in a directory that takes no new file: every
// create, link, rename and erase, as a directory without write permission
// refuses them.
inline int RefusedWhereNamesAreFixed(const FileOperation& o) {
    switch (o.op) {
    case FileOp::kCreate:
    case FileOp::kLink:
    case FileOp::kRename:
    case FileOp::kExchange:
    case FileOp::kErase: return EACCES;
    default: return 0;
    }
}

// Every path of the program that touches a file, from the main menu; each
// ends in Esc (given by the driver) on the menu.
inline std::vector<BoardPath> FileTouchingPaths() {
    const Script startUp = [](testing::ScriptedKeys&) {};
    // Item 3, one letter typed over the origin line, Esc saves.
    const Script form = [](testing::ScriptedKeys& k) {
        keys::Down(k, 2);
        k.Char('\r').Char('Z').Char(27);
    };
    const Script create = [](testing::ScriptedKeys& k) { keys::F10(k); };
    // Item 4: two empty positions before position 3.
    const Script insert = [](testing::ScriptedKeys& k) {
        keys::Down(k, 3);
        k.Char('\r').Char('2').Char('\t').Char('3');
        keys::F10(k);
    };
    // Item 5: two positions from position 3 on.
    const Script remove = [](testing::ScriptedKeys& k) {
        keys::Down(k, 4);
        k.Char('\r').Char('2').Char('\t').Char('3');
        keys::F10(k);
    };
    // F2: the area list, read and left with Esc.
    const Script list = [](testing::ScriptedKeys& k) { k.Extended(platform::scan::kF1 + 1).Char(27); };
    return {
        {"start-up", {}, startUp, Update::kReplace},
        {"settings save", {}, form, Update::kReplace},
        {"first settings save", {false, true, 40, 3}, form, Update::kReplace},
        {"area creation", {}, create, Update::kAppend},
        {"area creation on a new board", {true, false, 40, 3}, create, Update::kAppend},
        {"insertion", {}, insert, Update::kReplace},
        {"insertion on a new board", {true, false, 40, 3}, insert, Update::kReplace},
        {"removal", {}, remove, Update::kReplace},
        {"area list", {}, list, Update::kReplace},
        {"area list on a new board", {true, false, 40, 3}, list, Update::kReplace},
    };
}

// The paths that replace files, once more where the board's directory takes
// no new file and they write the files where they stand.
inline std::vector<BoardPath> InPlacePaths() {
    std::vector<BoardPath> paths;
    for (const BoardPath& p : FileTouchingPaths())
        if (p.name == "settings save" || p.name == "insertion" || p.name == "removal") {
            BoardPath fixed = p;
            fixed.name += " where no file can be made";
            fixed.fixedNames = true;
            paths.push_back(fixed);
        }
    return paths;
}

// The undo command on the board, as the sysop runs it: forced, since the
// board's index names areas made since its backup. Once as it runs where
// the file system swaps two names in one step, once where it cannot, once
// where the directory takes no new file.
inline std::vector<BoardPath> UndoPaths() {
    Script undo;
    undo.command = {"undo", "--force"};
    Script undoWithoutExchange = undo;
    undoWithoutExchange.noExchange = true;
    return {
        {"undo", {}, undo, Update::kReplace},
        {"undo without a swap in one step", {}, undoWithoutExchange, Update::kReplace},
        {"undo where no file can be made", {}, undo, Update::kReplace, true},
    };
}

// A test name made of a path's name: letters and digits kept, the rest '_'.
inline std::string TestNameOf(const std::string& name) {
    std::string n;
    for (char c : name) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return n;
}

}  // namespace af::testing
