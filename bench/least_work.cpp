// The least a program does to make what `areaforge list` and `areaforge
// check` make, the limit their figures are held against: plain code, the
// files read in large blocks, no check of what is read and nothing else.
//   least_work lines: a line per index position with its position, record
//     number, name, JAMbase path and group, tab-separated.
//   least_work paths: every AREAS.DAT path into a hash table, and the count
//     of positions naming each record, from AREAS.IDX and AREAS.BAK.
// Run in the board's directory; the offsets are those of the area record.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

namespace {

// Reads AREAS.DAT and its index files through plain descriptors and does one of two jobs chosen by
// the first argument. Both copy the text they need while EachRecord passes over the records,
// because the next read overwrites the buffer a record pointer leads into. Lines then walks the
// index and formats through one output buffer, while Paths hashes the copied paths and counts
// namings.
constexpr std::size_t kRecord = 224, kName = 4, kNameCapacity = 40, kPath = 145, kPathCapacity = 60, kGroup = 206;
// Rounded down to whole records: 131072 / 224 is 585, so a chunk is 131040 bytes and a full read
// ends on a record boundary.
constexpr std::size_t kChunk = 128 * 1024 / kRecord * kRecord;

std::vector<std::uint8_t> Whole(const char* name) {
    std::vector<std::uint8_t> bytes;
    const int fd = open(name, O_RDONLY);
    if (fd < 0) return bytes;
    struct stat st {};
    fstat(fd, &st);
    bytes.resize(static_cast<std::size_t>(st.st_size));
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    return bytes;
}

std::vector<std::uint16_t> Entries(const char* name) {
    const std::vector<std::uint8_t> bytes = Whole(name);
    std::vector<std::uint16_t> entries(bytes.size() / 2);
    // Low byte first: the bytes 34 12 in hex give 0x1234. The halved size above leaves out an odd
    // last byte.
    for (std::size_t k = 0; k < entries.size(); ++k) entries[k] = static_cast<std::uint16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8);
    return entries;
}

std::size_t Records() {
    struct stat st {};
    return stat("AREAS.DAT", &st) == 0 ? static_cast<std::size_t>(st.st_size) / kRecord : 0;
}

// Calls `take` with each whole record of AREAS.DAT, in order.
template <class Take>
void EachRecord(Take take) {
    const int fd = open("AREAS.DAT", O_RDONLY);
    if (fd < 0) return;
    std::vector<std::uint8_t> chunk(kChunk);
    for (off_t at = 0;;) {
        const ssize_t n = pread(fd, chunk.data(), chunk.size(), at);
        if (n <= 0) break;
        for (std::size_t k = 0; k + kRecord <= static_cast<std::size_t>(n); k += kRecord) take(chunk.data() + k);
        at += n;
    }
    close(fd);
}

// The byte at `at` is a length, capped at the field's capacity, and the characters follow it. The
// view points into the record, so it lasts only as long as the chunk's content.
std::string_view Text(const std::uint8_t* record, std::size_t at, std::size_t capacity) {
    return {reinterpret_cast<const char*>(record + at + 1), std::min<std::size_t>(record[at], capacity)};
}

void Lines() {
    const std::vector<std::uint16_t> entries = Entries("AREAS.IDX");
    // Name and path lie back to back in `texts`, so one offset and two lengths find both, and an
    // offset stays right if `texts` has to grow.
    struct Fields {
        std::uint32_t text;
        std::uint16_t group;
        std::uint8_t nameLength, pathLength;
    };
    std::vector<Fields> fields;
    std::vector<char> texts;
    fields.reserve(Records());
    texts.reserve(Records() * (kNameCapacity + kPathCapacity));
    EachRecord([&](const std::uint8_t* r) {
        const std::string_view name = Text(r, kName, kNameCapacity), path = Text(r, kPath, kPathCapacity);
        fields.push_back({static_cast<std::uint32_t>(texts.size()), static_cast<std::uint16_t>(r[kGroup] | r[kGroup + 1] << 8),
                          static_cast<std::uint8_t>(name.size()), static_cast<std::uint8_t>(path.size())});
        texts.insert(texts.end(), name.begin(), name.end());
        texts.insert(texts.end(), path.begin(), path.end());
    });
    // The 256 bytes of slack take the line that crosses 64 KiB: three numbers of at most 10
    // characters, 40 of name, 60 of path and 5 separators come to 135.
    std::vector<char> out(64 * 1024 + 256);
    char* at = out.data();
    for (std::size_t p = 0; p < entries.size(); ++p) {
        const std::uint16_t record = entries[p];
        at = std::to_chars(at, at + 10, p + 1).ptr;
        *at++ = '\t';
        at = std::to_chars(at, at + 10, record).ptr;
        *at++ = '\t';
        // Record numbers count from 1. For 0 or a number past the last record the line ends after
        // the second tab, as in 7, tab, 0, tab.
        if (record != 0 && record <= fields.size()) {
            const Fields& f = fields[record - 1];
            at = std::copy_n(texts.data() + f.text, f.nameLength, at);
            *at++ = '\t';
            at = std::copy_n(texts.data() + f.text + f.nameLength, f.pathLength, at);
            *at++ = '\t';
            at = std::to_chars(at, at + 10, f.group).ptr;
        }
        *at++ = '\n';
        if (at - out.data() > 64 * 1024) {
            if (write(1, out.data(), static_cast<std::size_t>(at - out.data())) < 0) return;
            at = out.data();
        }
    }
    if (write(1, out.data(), static_cast<std::size_t>(at - out.data())) < 0) return;
}

void Paths() {
    std::vector<std::string_view> paths;
    paths.reserve(Records());
    // Sized once for the longest paths, so the buffer never moves and the views into it stay
    // valid.
    std::vector<char> texts(kPathCapacity * Records());
    std::size_t used = 0;
    EachRecord([&](const std::uint8_t* r) {
        const std::string_view path = Text(r, kPath, kPathCapacity);
        std::memcpy(texts.data() + used, path.data(), path.size());
        paths.emplace_back(texts.data() + used, path.size());
        used += path.size();
    });
    // A slot holds a path's number plus one, 0 meaning free. The size is a power of two so that
    // the mask works as a modulo, and probing needs a free slot to stop at.
    std::vector<std::uint32_t> table(131072, 0);
    std::size_t same = 0;
    for (std::uint32_t k = 0; k < paths.size(); ++k) {
        std::size_t slot = std::hash<std::string_view>()(paths[k]) & (table.size() - 1);
        while (table[slot] != 0 && paths[table[slot] - 1] != paths[k]) slot = (slot + 1) & (table.size() - 1);
        if (table[slot] != 0) ++same;
        else table[slot] = k + 1;
    }
    std::size_t named = 0;
    for (const char* index : {"AREAS.IDX", "AREAS.BAK"}) {
        std::vector<std::uint32_t> namings(paths.size() + 1, 0);
        for (const std::uint16_t r : Entries(index))
            if (r <= paths.size()) ++namings[r];
        // Adds the records no position names, skipping slot 0, where zero entries land. With 3
        // records and entries 2, 0, 2 the counts are 1, 0, 2, 0, so records 1 and 3 add 2.
        named += static_cast<std::size_t>(std::count(namings.begin() + 1, namings.end(), 0));
    }
    const std::vector<std::uint8_t> settings = Whole("AREAFORG.SET");
    std::printf("%zu %zu %zu\n", same, named, settings.size());
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "lines") Lines();
    else if (mode == "paths") Paths();
    else return 2;
    return 0;
}
