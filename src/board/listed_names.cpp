/*
 * Answers look-ups of names from directory listings kept in memory, and keeps those in step with
 * the changes that pass through. NamesLike and List read through Listed, which fills listings_ on
 * demand while an operation is open. Create, Link, Rename and Erase call the file system beneath
 * first, then by its result patch the kept listing, drop it or leave it.
 */
#include "board/listed_names.h"

#include <algorithm>

#include "platform/ascii_case.h"

namespace af::board {

void ListedNames::EndOperation() {
    // With two operations open, the first end takes the count from 2 to 1 and keeps the listings;
    // the second clears them. An end too many leaves the count at 0.
    if (operations_ > 0 && --operations_ == 0) listings_.clear();
}

// Null with `error` 0 means that no operation is open and the caller must list for itself; null
// with an error means the listing failed, and nothing is kept of it.
ListedNames::Listing* ListedNames::Listed(const std::string& directory, int& error) {
    error = 0;
    if (operations_ == 0) return nullptr;
    if (const auto kept = listings_.find(directory); kept != listings_.end()) return &kept->second;
    Listing listing;
    if ((error = beneath_.List(directory, listing.names)) != 0) return nullptr;
    for (std::size_t k = 0; k < listing.names.size(); ++k)
        listing.byFoldedName.emplace(platform::UpperAscii(listing.names[k]), k);
    return &listings_.emplace(directory, std::move(listing)).first->second;
}

int ListedNames::NamesLike(const std::string& directory, const std::string& name, std::vector<std::string>& out) {
    out.clear();
    int error = 0;
    if (const Listing* listing = Listed(directory, error)) {
        const auto [first, last] = listing->byFoldedName.equal_range(platform::UpperAscii(name));
        std::vector<std::size_t> at;
        for (auto it = first; it != last; ++it) at.push_back(it->second);
        // The hash map promises no order among equal keys; sorting the positions brings back the
        // directory's.
        std::sort(at.begin(), at.end());
        for (const std::size_t k : at) out.push_back(listing->names[k]);
        return 0;
    }
    if (error != 0) return error;
    std::vector<std::string> names;
    if ((error = beneath_.List(directory, names)) != 0) return error;
    for (std::string& n : names)
        if (platform::SameIgnoringAsciiCase(n, name)) out.push_back(std::move(n));
    return 0;
}

int ListedNames::List(const std::string& directory, std::vector<std::string>& out) {
    int error = 0;
    const Listing* listing = Listed(directory, error);
    if (!listing) return error != 0 ? error : beneath_.List(directory, out);
    out.clear();
    // Empty names are the slots that Removed left behind.
    for (const std::string& name : listing->names)
        if (!name.empty()) out.push_back(name);
    return 0;
}

// Never lists: a directory not kept needs no patch, as its next listing will show the change.
ListedNames::Listing* ListedNames::Kept(const std::string& path) {
    const auto kept = listings_.find(platform::DirectoryOf(path));
    return kept == listings_.end() ? nullptr : &kept->second;
}

void ListedNames::Added(const std::string& path) {
    Listing* listing = Kept(path);
    if (!listing) return;
    const std::string name = platform::NameOf(path);
    const auto [first, last] = listing->byFoldedName.equal_range(platform::UpperAscii(name));
    for (auto it = first; it != last; ++it)
        if (listing->names[it->second] == name) return;  // there already: a file made anew over it
    // The size before the push is the new name's position, so this comes first.
    listing->byFoldedName.emplace(platform::UpperAscii(name), listing->names.size());
    listing->names.push_back(name);
}

void ListedNames::Removed(const std::string& path) {
    Listing* listing = Kept(path);
    if (!listing) return;
    const std::string name = platform::NameOf(path);
    const auto [first, last] = listing->byFoldedName.equal_range(platform::UpperAscii(name));
    for (auto it = first; it != last; ++it) {
        if (listing->names[it->second] != name) continue;
        // Emptied rather than taken out, which would shift the later names away from their
        // positions in byFoldedName.
        listing->names[it->second].clear();
        listing->byFoldedName.erase(it);
        return;
    }
}

int ListedNames::Create(const std::string& path, std::uint32_t mode, bool exclusive, platform::FileHandle& out) {
    const int error = beneath_.Create(path, mode, exclusive, out);
    if (error == 0) Added(path);
    else if (error != EEXIST) Forget(path);
    return error;
}

int ListedNames::Link(const std::string& from, const std::string& to) {
    const int error = beneath_.Link(from, to);
    if (error == 0) Added(to);
    else if (error != EEXIST) Forget(to);
    return error;
}

int ListedNames::Rename(const std::string& from, const std::string& to) {
    const int error = beneath_.Rename(from, to);
    if (error == 0) {
        // Removed goes first, so that a name renamed to itself stays listed.
        Removed(from);
        Added(to);
    } else {
        Forget(from);
        Forget(to);
    }
    return error;
}

int ListedNames::Erase(const std::string& path) {
    const int error = beneath_.Erase(path);
    if (error == 0) Removed(path);
    else if (error != ENOENT) Forget(path);
    return error;
}

}  // namespace af::board
