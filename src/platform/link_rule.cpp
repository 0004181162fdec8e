#include "platform/link_rule.h"

#include <cerrno>

#include "platform/file_replacement.h"

namespace af::platform {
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
    const std::string directory = DirectoryOf(path);
    return directory != "." && directory != "/" && directory != path;
}

// The link at `path` may be followed: it is the user's own, or its
// directory's owner's.
int Judge(FileSystem& fs, const std::string& path, const FileStatus& link, RefusedLink& refused) {
    if (link.owner == fs.EffectiveUser()) return 0;
    FileStatus directory;
    if (const int error = fs.StatusOf(DirectoryOf(path), true, directory)) return error;
    if (link.owner == directory.owner) return 0;
    refused = {path, link.owner};
    return EACCES;
}

// `path` through its links; `judgeDirectory`: the links in its directory
// part are looked at too (the path came from a link's text).
int Walk(FileSystem& fs, const std::string& path, bool judgeDirectory, int& hops, std::string& target,
         FileStatus& found, RefusedLink& refused) {
    std::string current = path;
    if (judgeDirectory && HasOwnDirectory(path)) {
        std::string directory;
        FileStatus status;
        if (const int error = Walk(fs, DirectoryOf(path), true, hops, directory, status, refused)) return error;
        if (status.kind == FileKind::kMissing) return ENOENT;
        if (status.kind != FileKind::kDirectory) return ENOTDIR;
        current = PathIn(directory, LastPart(path));
    }
    FileStatus status;
    if (const int error = fs.StatusOf(current, false, status)) {
        if (error != ENOENT) return error;
        status = {};  // nothing there: where a new file would be made
    }
    if (status.kind != FileKind::kSymlink) {
        target = current;
        found = status;
        return 0;
    }
    if (++hops > kMostLinks) return ELOOP;
    std::string text;
    FileStatus link;
    if (const int error = fs.ReadLinkWithStatus(current, text, link)) return error;
    if (const int error = Judge(fs, current, link, refused)) return error;
    if (text.empty()) return ENOENT;
    const std::string next = text.front() == '/' ? text : PathIn(DirectoryOf(current), text);
    return Walk(fs, next, true, hops, target, found, refused);
}

bool SameFile(const FileStatus& a, const FileStatus& b) { return a.device == b.device && a.inode == b.inode; }

}  // namespace

int FollowLinks(FileSystem& fs, const std::string& name, std::string& target, FileStatus& found,
                RefusedLink& refused) {
    int hops = 0;
    return Walk(fs, name, false, hops, target, found, refused);
}

int OpenFollowingLinks(FileSystem& fs, const std::string& name, OpenAccess access, FileHandle& out,
                       RefusedLink& refused) {
    out = kNoFile;
    // Most names are no link: opened at once, a link refused by the open.
    int error = fs.Open(name, access, false, out);
    if (error != ELOOP) return error;
    // Names that change between the walk and the open are walked again,
    // a few times: more is someone swapping them on purpose.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string target;
        FileStatus found;
        if ((error = FollowLinks(fs, name, target, found, refused))) return error;
        if (found.kind == FileKind::kMissing) return ENOENT;
        if ((error = fs.Open(target, access, false, out))) return error;
        FileStatus opened;
        error = fs.Status(out, opened);
        if (error == 0 && SameFile(opened, found)) return 0;
        fs.Close(out);
        out = kNoFile;
        if (error != 0) return error;
    }
    return EAGAIN;
}

int CreateFollowingLinks(FileSystem& fs, const std::string& name, std::uint32_t mode, bool exclusive,
                         FileHandle& out, RefusedLink& refused) {
    out = kNoFile;
    const int error = fs.Create(name, mode, exclusive, out);
    if (exclusive) {
        // An exclusive create refuses any name that is there, a link too:
        // only a link is walked, to a target that must then be new.
        FileStatus status;
        if (error != EEXIST || fs.StatusOf(name, false, status) != 0 || status.kind != FileKind::kSymlink)
            return error;
    } else if (error != ELOOP) {
        return error;
    }
    std::string target;
    FileStatus found;
    if (const int walked = FollowLinks(fs, name, target, found, refused)) return walked;
    // The last component is never followed by the create itself.
    return fs.Create(target, mode, exclusive, out);
}

}  // namespace af::platform
