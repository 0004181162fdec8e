// Symbolic links at the board's names, followed by the kernel's rule for
// protected links: a link is followed only when it belongs to the user the
// program runs as, or to the owner of the directory it stands in. Another
// user who may write to the board's directory (a shared group, a sticky
// directory on a kernel without that protection) could otherwise rename a
// board file away and plant a link in its place, and every write of the
// program would go where the link leads. The program resolves the links
// itself, so it applies the rule itself, on every link on the way.
//
// The directory a name is given in (the board's, or one named in the
// environment) is the sysop's choice and is used as given; the rule judges
// the link at the name and every link its text leads through.
#pragma once

#include <cstdint>
#include <string>

#include "platform/file_system.h"

namespace af::board {

// A link the rule does not follow.
struct RefusedLink {
    std::string path;  // the link's own path
    std::uint32_t owner = 0;
};

// Where `name` leads through its symbolic links, each relative one taken
// from the directory of the link: `target` gets the path of what is there
// (no link), `found` its status (kind kMissing when nothing is there, which
// is no failure). 0; EACCES with `refused` when a link on the way is another
// user's; ELOOP after as many links as Linux follows; or the error of a
// look-up that failed.
int FollowLinks(platform::FileSystem& fs, const std::string& name, std::string& target, platform::FileStatus& found,
                RefusedLink& refused);

// Opens the existing regular file `name` leads to, as Open with links
// followed, by the rule. The last component is always opened without
// following a link, and the file opened is checked to be the one the walk
// looked at: a link planted or swapped in between is never followed.
int OpenFollowingLinks(platform::FileSystem& fs, const std::string& name, platform::OpenAccess access,
                       platform::FileHandle& out, RefusedLink& refused);

// Creates (or truncates) the file `name` leads to, as Create, by the rule:
// a dangling link of the user's makes its target. `exclusive`: where a file
// is there already, EEXIST, and nothing is truncated.
int CreateFollowingLinks(platform::FileSystem& fs, const std::string& name, std::uint32_t mode, bool exclusive,
                         platform::FileHandle& out, RefusedLink& refused);

}  // namespace af::board
