// Files as bytes, for tests that lay out a board and read back what the
// program left: whole files, area indexes, and bytes that show a shift.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace af::testing {

using Bytes = std::vector<std::uint8_t>;

// The whole file; a missing one reads as no bytes.
Bytes ReadBytes(const std::string& name);
// The whole file, or nothing when it cannot be opened (missing, say).
std::optional<Bytes> ReadIfThere(const std::string& name);
// Always a new file under the name: an old one there may be linked to
// another name, which must keep its bytes. Throws when it cannot be written.
void WriteBytes(const std::string& name, const Bytes& bytes);
// A new file of `size` bytes that takes no room on disk.
void WriteSparse(const std::string& name, std::uintmax_t size);
// True when the name is there in any form (a dangling link included).
bool Exists(const std::string& name);

// An area index of the given entries, as the board keeps it.
Bytes IndexBytes(const std::vector<std::uint16_t>& entries);
// The entries of an area index (an odd last byte is no entry).
std::vector<std::uint16_t> IndexEntries(const Bytes& bytes);
inline void WriteIndex(const std::string& name, const std::vector<std::uint16_t>& entries) {
    WriteBytes(name, IndexBytes(entries));
}
inline std::vector<std::uint16_t> ReadIndex(const std::string& name) { return IndexEntries(ReadBytes(name)); }

// Bytes that differ from position to position, so a shifted copy shows.
Bytes Pattern(std::size_t size, std::uint8_t seed = 1);

}  // namespace af::testing
