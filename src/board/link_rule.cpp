#include "board/link_rule.h"

#include <cerrno>

#include "board/file_replacement.h"

namespace af::board {
namespace {

// As many links as Linux follows before it gives ELOOP.
constexpr int kMostLinks = 40;

std::string LastPart(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether the directory part of `path` is one the walk still has to look
// at: not the current directory or the root, where every walk begins.
bool HasOwnDirectory(const std::string& path) {
    const std::string directory = platform::DirectoryOf(path);
    return directory != "." && directory != "/" && directory != path;
}

// The link at `path` may be followed: it is the user's own, or its
// directory's owner's.
int Judge(platform::FileSystem& fs, const std::string& path, const platform::FileStatus& link, RefusedLink& refused) {
    if (link.owner == fs.EffectiveUser()) return 0;
    platform::FileStatus directory;
    if (const int error = fs.StatusOf(platform::DirectoryOf(path), true, directory)) return error;
    if (link.owner == directory.owner) return 0;
    refused = {path, link.owner};
    return EACCES;
}

// `path` through its links; `judgeDirectory`: the links in its directory
// part are looked at too (the path came from a link's text).
int Walk(platform::FileSystem& fs, const std::string& path, bool judgeDirectory, int& hops, std::string& target,
         platform::FileStatus& found, RefusedLink& refused) {
    std::string current = path;
    if (judgeDirectory && HasOwnDirectory(path)) {
        std::string directory;
        platform::FileStatus status;
        if (const int error = Walk(fs, platform::DirectoryOf(path), true, hops, directory, status, refused))
            return error;
        if (status.kind == platform::FileKind::kMissing) return ENOENT;
        if (status.kind != platform::FileKind::kDirectory) return ENOTDIR;
        current = PathIn(directory, LastPart(path));
    }
    platform::FileStatus status;
    if (const int error = fs.StatusOf(current, false, status)) {
        if (error != ENOENT) return error;
        status = {};  // nothing there: where a new file would be made
    }
    if (status.kind != platform::FileKind::kSymlink) {
        target = current;
        found = status;
        return 0;
    }
    if (++hops > kMostLinks) return ELOOP;
    std::string text;
    platform::FileStatus link;
    if (const int error = fs.ReadLinkWithStatus(current, text, link)) return error;
    if (const int error = Judge(fs, current, link, refused)) return error;
    if (text.empty()) return ENOENT;
    const std::string next = text.front() == '/' ? text : PathIn(platform::DirectoryOf(current), text);
    return Walk(fs, next, true, hops, target, found, refused);
}

bool SameFile(const platform::FileStatus& a, const platform::FileStatus& b) {
    return a.device == b.device && a.inode == b.inode;
}

}  // namespace

int FollowLinks(platform::FileSystem& fs, const std::string& name, std::string& target, platform::FileStatus& found,
                RefusedLink& refused) {
    int hops = 0;
    return Walk(fs, name, false, hops, target, found, refused);
}

int OpenFollowingLinks(platform::FileSystem& fs, const std::string& name, platform::OpenAccess access,
                       platform::FileHandle& out, RefusedLink& refused) {
    out = platform::kNoFile;
    // Most names are no link: opened at once, a link refused by the open.
    int error = fs.Open(name, access, false, out);
    if (error != ELOOP) return error;
    // Names that change between the walk and the open are walked again,
    // a few times: more is someone swapping them on purpose.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string target;
        platform::FileStatus found;
        if ((error = FollowLinks(fs, name, target, found, refused))) return error;
        if (found.kind == platform::FileKind::kMissing) return ENOENT;
        if ((error = fs.Open(target, access, false, out))) return error;
        platform::FileStatus opened;
        error = fs.Status(out, opened);
        if (error == 0 && SameFile(opened, found)) return 0;
        fs.Close(out);
        out = platform::kNoFile;
        if (error != 0) return error;
    }
    return EAGAIN;
}

int CreateFollowingLinks(platform::FileSystem& fs, const std::string& name, std::uint32_t mode, bool exclusive,
                         platform::FileHandle& out, RefusedLink& refused) {
    out = platform::kNoFile;
    const int error = fs.Create(name, mode, exclusive, out);
    if (exclusive) {
        // An exclusive create refuses any name that is there, a link too:
        // only a link is walked, to a target that must then be new.
        platform::FileStatus status;
        if (error != EEXIST || fs.StatusOf(name, false, status) != 0 || status.kind != platform::FileKind::kSymlink)
            return error;
    } else if (error != ELOOP) {
        return error;
    }
    std::string target;
    platform::FileStatus found;
    if (const int walked = FollowLinks(fs, name, target, found, refused)) return walked;
    // The last component is never followed by the create itself.
    return fs.Create(target, mode, exclusive, out);
}

}  // namespace af::board
