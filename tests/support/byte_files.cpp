/*
 * Moves whole files between disk and byte vectors and converts area indexes to and from 16-bit
 * entries. The writers start from a new file under the name, while the index and pattern helpers
 * work in memory alone.
 */
#include "byte_files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace af::testing {

Bytes ReadBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<Bytes> ReadIfThere(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return std::nullopt;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& name, const Bytes& bytes) {
    std::error_code ec;
    // A missing old file is fine, so the error code is ignored; a name that still cannot be
    // written makes the fopen below fail and throw.
    std::filesystem::remove(name, ec);
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot create " + name);
    // An empty vector may hold no buffer at all, which fwrite must never get.
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !ok) throw std::runtime_error("cannot write " + name);
}

void WriteSparse(const std::string& name, std::uintmax_t size) {
    WriteBytes(name, {});
    std::filesystem::resize_file(name, size);
}

// symlink_status looks at the link itself, so a link whose target is gone still counts as there.
bool Exists(const std::string& name) { return std::filesystem::exists(std::filesystem::symlink_status(name)); }

Bytes IndexBytes(const std::vector<std::uint16_t>& entries) {
    Bytes bytes;
    for (std::uint16_t v : entries) {
        // Low byte first: entry 0x0102 is stored as 02 01.
        bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    return bytes;
}

std::vector<std::uint16_t> IndexEntries(const Bytes& bytes) {
    std::vector<std::uint16_t> entries;
    // Testing i + 1 keeps an empty vector from wrapping, and three bytes give one entry.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        entries.push_back(static_cast<std::uint16_t>(bytes[i] | (bytes[i + 1] << 8)));
    return entries;
}

Bytes Pattern(std::size_t size, std::uint8_t seed) {
    Bytes b(size);
    // Seed 1 gives 1, 8, 15; the sequence repeats after 256 bytes.
    for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7);
    return b;
}

}  // namespace af::testing
