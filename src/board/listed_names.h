// The names of the board's directory, listed once per operation. Finding a
// name whatever its case lists its directory, and one operation (a command,
// or one action on the screen) opens many files there, in a directory that
// may hold many thousands of names. While an operation is under way each
// directory is listed at its first need, and the names the operation itself
// makes, renames and removes are kept up to date in that listing; between
// operations nothing is kept, so the next one sees what others changed.
//
// It stands between the file services and the file system: every operation
// passes through to the file system beneath, so no change of a name can go
// past it unseen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/file_system.h"

namespace af::board {

class ListedNames final : public platform::FileSystem {
public:
    explicit ListedNames(platform::FileSystem& beneath) : beneath_(beneath) {}

    // An operation begins and ends; operations within one are part of it.
    void BeginOperation() { ++operations_; }
    void EndOperation();
    // Every directory is listed again at its next need: what others changed
    // until now is seen (the board lock has just been taken).
    void ListAfresh() { listings_.clear(); }

    // The names in `directory` that equal `name` but for the case of
    // ASCII letters, in the directory's order; 0 or the error of the listing.
    int NamesLike(const std::string& directory, const std::string& name, std::vector<std::string>& out);

    int Open(const std::string& path, platform::OpenAccess access, bool followLinks,
             platform::FileHandle& out) override {
        return beneath_.Open(path, access, followLinks, out);
    }
    int Create(const std::string& path, std::uint32_t mode, bool exclusive, platform::FileHandle& out) override;
    int ReadAt(platform::FileHandle file, void* buffer, std::size_t size, std::uint64_t offset,
               std::size_t& done) override {
        return beneath_.ReadAt(file, buffer, size, offset, done);
    }
    int WriteAt(platform::FileHandle file, const void* data, std::size_t size, std::uint64_t offset,
                std::size_t& done) override {
        return beneath_.WriteAt(file, data, size, offset, done);
    }
    int Flush(platform::FileHandle file) override { return beneath_.Flush(file); }
    int Truncate(platform::FileHandle file, std::uint64_t size) override { return beneath_.Truncate(file, size); }
    int Status(platform::FileHandle file, platform::FileStatus& out) override { return beneath_.Status(file, out); }
    int SetMode(platform::FileHandle file, std::uint32_t mode) override { return beneath_.SetMode(file, mode); }
    int SetOwner(platform::FileHandle file, std::int64_t owner, std::int64_t group) override {
        return beneath_.SetOwner(file, owner, group);
    }
    int Lock(platform::FileHandle file, std::uint64_t start, std::uint64_t length, platform::LockKind kind) override {
        return beneath_.Lock(file, start, length, kind);
    }
    int Close(platform::FileHandle file) override { return beneath_.Close(file); }
    int StatusOf(const std::string& path, bool followLinks, platform::FileStatus& out) override {
        return beneath_.StatusOf(path, followLinks, out);
    }
    int ReadLink(const std::string& path, std::string& out) override { return beneath_.ReadLink(path, out); }
    int List(const std::string& directory, std::vector<std::string>& out) override;
    int Link(const std::string& from, const std::string& to) override;
    int Rename(const std::string& from, const std::string& to) override;
    int Exchange(const std::string& first, const std::string& second) override {
        return beneath_.Exchange(first, second);  // both names stay
    }
    int Erase(const std::string& path) override;
    int FlushDirectory(const std::string& directory) override { return beneath_.FlushDirectory(directory); }
    std::uint32_t EffectiveUser() override { return beneath_.EffectiveUser(); }
    int ReadLinkWithStatus(const std::string& path, std::string& target, platform::FileStatus& link) override {
        return beneath_.ReadLinkWithStatus(path, target, link);
    }
    int LockHolder(platform::FileHandle file, std::uint64_t start, std::uint64_t length,
                   std::uint32_t& user) override {
        return beneath_.LockHolder(file, start, length, user);
    }
    std::string UserName(std::uint32_t user) override { return beneath_.UserName(user); }
    int NamesChangeableIn(const std::string& directory) override { return beneath_.NamesChangeableIn(directory); }
    int LockDirectory(const std::string& directory, platform::FileHandle& out) override {
        return beneath_.LockDirectory(directory, out);
    }
    int LockDirectoryShared(const std::string& directory, platform::FileHandle& out) override {
        return beneath_.LockDirectoryShared(directory, out);
    }

private:
    // One directory's names, and where each name without case stands.
    struct Listing {
        std::vector<std::string> names;  // in the directory's order; an erased one is left empty
        std::unordered_multimap<std::string, std::size_t> byFoldedName;
    };

    // The listing of `directory` while an operation holds it; none outside
    // one, or where the directory cannot be listed.
    Listing* Listed(const std::string& directory, int& error);
    Listing* Kept(const std::string& path);
    void Added(const std::string& path);
    void Removed(const std::string& path);
    // What a failed change of names did is not known for sure: the
    // directory is listed again at its next need.
    void Forget(const std::string& path) { listings_.erase(platform::DirectoryOf(path)); }

    platform::FileSystem& beneath_;
    int operations_ = 0;
    std::map<std::string, Listing> listings_;  // by the directory as its paths name it
};

}  // namespace af::board
