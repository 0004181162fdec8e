// Writes the board's files as the board itself lays them out: the source
// configuration (header, tagged blocks, skipped table, area definitions),
// the second configuration, the area file and the area index. Used by
// makeboard and by tests that need exact or deliberately broken files.
// Header-only and free of the program's own code, so a writer and a reader
// never share a mistake.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace af::board_writer {

// ---------------------------------------------------------------------------
// Little-endian fields.

inline void PutWord(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void PutLong(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A text in a fixed field, cut to the field and padded with NULs.
inline void PutText(std::vector<std::uint8_t>& b, std::size_t at, std::size_t size, std::string_view text) {
    for (std::size_t i = 0; i < size; ++i) b[at + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0;
}

// A length-prefixed string of the given capacity (the area record's kind).
inline void PutString(std::vector<std::uint8_t>& b, std::size_t at, std::size_t capacity, std::string_view text) {
    if (text.size() > capacity) text = text.substr(0, capacity);
    b[at] = static_cast<std::uint8_t>(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) b[at + 1 + i] = static_cast<std::uint8_t>(text[i]);
}

// ---------------------------------------------------------------------------
// A small generator whose sequence is fixed for a seed on every platform.

class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1 (n > 0).
    std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(Next() % n); }
    // [0, 1).
    double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
    std::uint8_t Byte() { return static_cast<std::uint8_t>(Next() >> 56); }

private:
    std::uint64_t state_;
};

// ---------------------------------------------------------------------------
// The source configuration.

namespace source {
inline constexpr std::size_t kVersion = 0;
inline constexpr std::size_t kTableCount = 6;
inline constexpr std::size_t kTableRecordSize = 4638;
inline constexpr std::size_t kBlockAreaLength = 4640;
inline constexpr std::size_t kHeaderSize = 4644;
inline constexpr std::size_t kBlockHeaderSize = 6;
inline constexpr std::uint16_t kGroupNamesTag = 12;
inline constexpr std::size_t kGroupCount = 26;
inline constexpr std::size_t kGroupNameSize = 36;

// One area definition and its fields.
inline constexpr std::size_t kAreaDefSize = 190;
inline constexpr std::size_t kDefName = 0;  // 52 bytes
inline constexpr std::size_t kDefNameSize = 52;
inline constexpr std::size_t kDefGroupWord = 60;  // group number in the high byte
inline constexpr std::size_t kDefKindWord = 62;   // kind in the low four bits
inline constexpr std::size_t kDefPath = 82;       // 56 bytes
inline constexpr std::size_t kDefPathSize = 56;
inline constexpr std::size_t kDefSecondName = 138;  // 52 bytes
inline constexpr std::size_t kDefSecondNameSize = 52;
}  // namespace source

struct TaggedBlock {
    std::uint16_t tag = 0;
    std::vector<std::uint8_t> data;
    // The length field when it must differ from the data's size.
    std::optional<std::uint32_t> declaredLength;
};

// The 26 name fields of 36 bytes, each NUL-padded (names longer are cut).
inline std::vector<std::uint8_t> GroupNameFields(const std::array<std::string, source::kGroupCount>& names) {
    std::vector<std::uint8_t> fields(source::kGroupCount * source::kGroupNameSize, 0);
    for (std::size_t g = 0; g < names.size(); ++g)
        PutText(fields, g * source::kGroupNameSize, source::kGroupNameSize, names[g]);
    return fields;
}

inline TaggedBlock GroupNameBlock(std::vector<std::uint8_t> fields) {
    return TaggedBlock{source::kGroupNamesTag, std::move(fields), std::nullopt};
}

struct AreaDef {
    std::string name;        // becomes the area's name (first name text)
    std::string path;        // the message base
    std::string secondName;  // the second name text
    std::uint16_t groupWord = 0;
    std::uint16_t kindWord = 0;

    static AreaDef Make(std::string name, std::string path, std::string secondName, std::uint8_t group,
                        std::uint8_t kind) {
        return AreaDef{std::move(name), std::move(path), std::move(secondName),
                       static_cast<std::uint16_t>(group << 8), kind};
    }
    std::uint8_t Group() const { return static_cast<std::uint8_t>(groupWord >> 8); }
    std::uint8_t Kind() const { return static_cast<std::uint8_t>(kindWord & 0x0F); }
};

inline void PutAreaDef(std::vector<std::uint8_t>& b, std::size_t at, const AreaDef& d) {
    PutText(b, at + source::kDefName, source::kDefNameSize, d.name);
    PutWord(b, at + source::kDefGroupWord, d.groupWord);
    PutWord(b, at + source::kDefKindWord, d.kindWord);
    PutText(b, at + source::kDefPath, source::kDefPathSize, d.path);
    PutText(b, at + source::kDefSecondName, source::kDefSecondNameSize, d.secondName);
}

struct SourceConfigImage {
    std::uint16_t version = 6;
    std::uint16_t tableCount = 0;       // N
    std::uint16_t tableRecordSize = 0;  // S
    // The length field of the block area when it must differ from the blocks' size.
    std::optional<std::uint32_t> declaredBlockAreaLength;
    std::vector<TaggedBlock> blocks;
    std::vector<AreaDef> areas;
    // Bytes after the last definition, e.g. a definition cut short.
    std::vector<std::uint8_t> trailing;
    // Unused header bytes, the table and unused definition bytes: zero when
    // 0, else noise from this seed (a reader must not care which).
    std::uint64_t fillerSeed = 0;
    // False leaves the table out while the header still counts it: for
    // files so large that a reader must turn them down before the table.
    bool writeTable = true;

    std::uint32_t BlockAreaSize() const {
        std::uint32_t size = 0;
        for (const TaggedBlock& b : blocks)
            size += static_cast<std::uint32_t>(source::kBlockHeaderSize + b.data.size());
        return size;
    }
    std::uint32_t BlockAreaLength() const { return declaredBlockAreaLength.value_or(BlockAreaSize()); }
    // File position of the first definition as the blocks really lie.
    std::uint64_t AreaDefsOffset() const {
        return source::kHeaderSize + BlockAreaSize() + std::uint64_t{tableCount} * tableRecordSize;
    }

    std::vector<std::uint8_t> Bytes() const {
        Rng noise(fillerSeed);
        auto fill = [&](std::vector<std::uint8_t>& b, std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i) b[i] = fillerSeed ? noise.Byte() : 0;
        };
        const std::size_t defsAt =
            static_cast<std::size_t>(writeTable ? AreaDefsOffset() : source::kHeaderSize + BlockAreaSize());
        std::vector<std::uint8_t> b(defsAt + areas.size() * source::kAreaDefSize + trailing.size(), 0);
        fill(b, 0, source::kHeaderSize);
        PutWord(b, source::kVersion, version);
        PutWord(b, source::kTableCount, tableCount);
        PutWord(b, source::kTableRecordSize, tableRecordSize);
        PutLong(b, source::kBlockAreaLength, BlockAreaLength());
        std::size_t at = source::kHeaderSize;
        for (const TaggedBlock& block : blocks) {
            PutWord(b, at, block.tag);
            PutLong(b, at + 2, block.declaredLength.value_or(static_cast<std::uint32_t>(block.data.size())));
            std::copy(block.data.begin(), block.data.end(), b.begin() + static_cast<std::ptrdiff_t>(at + 6));
            at += source::kBlockHeaderSize + block.data.size();
        }
        fill(b, at, defsAt);
        at = defsAt;
        for (const AreaDef& d : areas) {
            fill(b, at, at + source::kAreaDefSize);
            PutAreaDef(b, at, d);
            at += source::kAreaDefSize;
        }
        std::copy(trailing.begin(), trailing.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    }
};

// ---------------------------------------------------------------------------
// The second configuration: a version word, then data nobody here reads.

inline constexpr std::size_t kBoardConfigBlockSize = 6331;

inline std::vector<std::uint8_t> BoardConfigBytes(std::uint16_t version, std::size_t size = kBoardConfigBlockSize,
                                                  std::uint64_t seed = 1) {
    std::vector<std::uint8_t> b(size, 0);
    Rng noise(seed ^ 0xB0A2Dull);
    for (std::size_t i = 2; i < size; ++i) b[i] = noise.Byte();
    if (size >= 1) b[0] = static_cast<std::uint8_t>(version & 0xFF);
    if (size >= 2) b[1] = static_cast<std::uint8_t>(version >> 8);
    return b;
}

// ---------------------------------------------------------------------------
// The area file (224-byte records) and the area index (16-bit entries).

namespace area_record {
inline constexpr std::size_t kSize = 224;
inline constexpr std::size_t kName = 4;  // length byte + 40
inline constexpr std::size_t kNameCapacity = 40;
inline constexpr std::size_t kReadSecurity = 52;
inline constexpr std::size_t kWriteSecurity = 62;
inline constexpr std::size_t kSysopSecurity = 72;
inline constexpr std::size_t kJamBase = 145;  // length byte + 60
inline constexpr std::size_t kJamBaseCapacity = 60;
}  // namespace area_record

inline void PutAreaRecord(std::vector<std::uint8_t>& b, std::size_t at, std::string_view name,
                          std::string_view jamBase) {
    using namespace area_record;
    std::vector<std::uint8_t> r(kSize, 0);
    PutString(r, kName, kNameCapacity, name);
    PutWord(r, kReadSecurity, 10);
    PutWord(r, kWriteSecurity, 10);
    PutWord(r, kSysopSecurity, 100);
    PutString(r, kJamBase, kJamBaseCapacity, jamBase);
    std::copy(r.begin(), r.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}

// ---------------------------------------------------------------------------
// A board that looks real, from a few numbers and a seed.

struct BoardOptions {
    std::uint32_t areas = 48;
    std::uint32_t groups = 6;  // groups A.. that get names and definitions
    double kind3Ratio = 0.75;
    std::uint16_t tableCount = 4;
    std::uint16_t tableRecordSize = 120;
    std::uint32_t otherBlocks = 3;
    bool groupBlock = true;
    std::uint16_t sourceVersion = 6;
    std::uint64_t seed = 1;
};

namespace names {
struct Group {
    const char* name;     // up to 36 characters
    const char* network;  // first word of the area names
    const char* dir;      // directory of the message bases
};
inline constexpr std::array<Group, source::kGroupCount> kGroups{{
    {"Lanternnet International Echomail", "Lanternnet", "LANTERN"},
    {"Local Message Areas", "Local", "LOCAL"},
    {"Quillmesh Conferences", "Quillmesh", "QUILL"},
    {"Nettlebrook Modem Support", "Nettlebrook", "NETTLE"},
    {"Mossgate Conferences", "Mossgate", "MOSSGATE"},
    {"Programmers' Tinderbox Net", "Tinderbox", "TINDER"},
    {"Radio Amateurs' Kettlewire", "Kettlewire", "KETTLE"},
    {"Pebblecast Echoes", "Pebblecast", "PEBBLE"},
    {"Wrenfold Shareware Net", "Wrenfold", "WRENFOLD"},
    {"Valley Regional Echoes", "Valley", "VALLEY"},
    {"Sysop-only Areas", "Sysop", "SYSOP"},
    {"Thistledown Conferences", "Thistle", "THISTLE"},
    {"O'Bramble Conferences", "O'Bramble", "OBRAMBLE"},
    {"Gorsewind Conferences", "Gorsewind", "GORSE"},
    {"Saltreed", "Saltreed", "SALTREED"},
    {"Duskhollow Gaming", "Duskhollow", "DUSK"},
    {"Cobblewire Door Echoes", "Cobblewire", "COBBLE"},
    {"Fernlight International", "Fernlight", "FERN"},
    {"Marrowby NET", "Marrowby", "MARROWBY"},
    {"Hearthmoss Family Echoes", "Hearthmoss", "HEARTH"},
    {"Umberquay Subs", "Umberquay", "UMBER"},
    {"Starwhisk Science Echoes", "Starwhisk", "STARWHSK"},
    {"Cindervale City Echoes", "Cindervale", "CINDER"},
    {"Support Echoes for Registered Users", "Support", "SUPPORT"},
    {"File Announcements", "Files", "FILES"},
    {"Test and Debug Areas", "Test", "TEST"},
}};

struct Topic {
    const char* name;     // second part of the area name
    const char* code;     // up to 8 characters, the message base's file name
    const char* comment;  // the second name text
};
inline constexpr std::array<Topic, 32> kTopics{{
    {"Sysop Chat", "SYSOPCHT", "Chat among system operators"},
    {"C Programming", "C_PROG", "C and C++ programming questions"},
    {"Pascal Programming", "PASCAL", "Pascal and its dialects"},
    {"Assembler", "ASM", "x86 assembly language"},
    {"Ham Radio", "HAMRADIO", "Amateur radio operators"},
    {"Modems", "MODEMS", "Modems, protocols and line noise"},
    {"BBS Software", "BBSSOFT", "Running and choosing BBS software"},
    {"Mail Tossers", "TOSSERS", "Echomail tossers and scanners"},
    {"DOS Help", "DOSHELP", "Help with DOS and its commands"},
    {"Multitasking", "MULTITSK", "Multitasking systems and their users"},
    {"Graphical Desktops", "DESKTOPS", "Graphical desktops and their questions"},
    {"Hardware", "HARDWARE", "PC hardware: buying, fixing, upgrading"},
    {"Games", "GAMES", "Computer games and hints"},
    {"Door Games", "DOORS", "Door games for the board"},
    {"Writers", "WRITERS", "Writers' workshop"},
    {"Science Fiction", "SCIFI", "Science fiction books and films"},
    {"Music", "MUSIC", "Music of every kind"},
    {"Cooking", "COOKING", "Recipes and kitchen talk"},
    {"Politics", "POLITICS", "Politics and debate"},
    {"Genealogy", "GENEALOG", "Family history research"},
    {"Astronomy", "ASTRO", "Telescopes and the night sky"},
    {"Aviation", "AVIATION", "Pilots and aircraft"},
    {"Cars", "CARS", "Automobiles and repairs"},
    {"Buy and Sell", "FORSALE", "For sale and wanted ads"},
    {"Jokes", "JOKES", "Clean humour only"},
    {"Shareware", "SHAREWAR", "Shareware authors and users"},
    {"Viruses", "VIRUS", "Virus alerts and protection"},
    {"Networking", "NETWORK", "LANs, servers and cabling"},
    {"Timesharing", "TIMESHAR", "Timesharing systems and their shells"},
    {"Databases", "DATABASE", "Databases and report writers"},
    {"Graphics", "GRAPHICS", "Graphics programs and formats"},
    {"General Chat", "GENERAL", "Anything goes (within reason)"},
}};
}  // namespace names

// The message-base code of the n-th use of a topic: its code, with a number
// in place of its last characters after the first use.
inline std::string NumberedCode(const char* code, std::uint32_t use) {
    std::string c = code;
    if (use == 0) return c;
    const std::string number = std::to_string(use + 1);
    if (c.size() + number.size() > 8) c.resize(8 - number.size());
    return c + number;
}

inline std::array<std::string, source::kGroupCount> SyntheticGroupNames(std::uint32_t groups) {
    std::array<std::string, source::kGroupCount> result;
    for (std::size_t g = 0; g < result.size() && g < groups; ++g) result[g] = names::kGroups[g].name;
    return result;
}

// Name fields as a board writes them: NUL padding, and blanks before the
// NULs in every third one.
inline std::vector<std::uint8_t> SyntheticGroupNameFields(std::uint32_t groups) {
    std::vector<std::uint8_t> fields = GroupNameFields(SyntheticGroupNames(groups));
    for (std::size_t g = 2; g < groups && g < source::kGroupCount; g += 3) {
        const std::size_t length = std::string_view(names::kGroups[g].name).size();
        for (std::size_t i = length; i < source::kGroupNameSize && i < length + 4; ++i)
            fields[g * source::kGroupNameSize + i] = ' ';
    }
    return fields;
}

// The n-th area definition of a board (also the names of its area file).
inline AreaDef SyntheticAreaDef(std::uint32_t n, std::uint8_t group, std::uint8_t kind, Rng& rng) {
    const names::Group& g = names::kGroups[group];
    const names::Topic& t = names::kTopics[n % names::kTopics.size()];
    const auto use = static_cast<std::uint32_t>(n / names::kTopics.size());
    std::string name = std::string(g.network) + ' ' + t.name;
    if (use > 0) name += ' ' + std::to_string(use + 1);
    std::string path = std::string("C:\\JAM\\") + g.dir + '\\' + NumberedCode(t.code, use);
    std::string second = std::string(t.comment) + " (" + g.network + ')';
    AreaDef d = AreaDef::Make(std::move(name), std::move(path), std::move(second), group, kind);
    d.groupWord = static_cast<std::uint16_t>(d.groupWord | rng.Below(4));           // low byte: not the group
    d.kindWord = static_cast<std::uint16_t>(d.kindWord | (rng.Below(4) << 4));      // high bits: not the kind
    return d;
}

inline SourceConfigImage SyntheticSource(const BoardOptions& o) {
    Rng rng(o.seed);
    SourceConfigImage image;
    image.version = o.sourceVersion;
    image.tableCount = o.tableCount;
    image.tableRecordSize = o.tableRecordSize;
    image.fillerSeed = o.seed * 2 + 1;

    static constexpr std::array<std::uint16_t, 8> kOtherTags{1, 2, 3, 5, 7, 9, 14, 20};
    const std::uint32_t before = (o.otherBlocks + 1) / 2;
    for (std::uint32_t i = 0; i < o.otherBlocks; ++i) {
        if (i == before && o.groupBlock) image.blocks.push_back(GroupNameBlock(SyntheticGroupNameFields(o.groups)));
        TaggedBlock b;
        b.tag = kOtherTags[rng.Below(static_cast<std::uint32_t>(kOtherTags.size()))];
        b.data.resize(20 + rng.Below(380));
        for (auto& byte : b.data) byte = rng.Byte();
        image.blocks.push_back(std::move(b));
    }
    if (o.groupBlock && before >= o.otherBlocks)
        image.blocks.push_back(GroupNameBlock(SyntheticGroupNameFields(o.groups)));

    const std::uint32_t groups = o.groups == 0 ? 1 : (o.groups > 26 ? 26 : o.groups);
    static constexpr std::array<std::uint8_t, 5> kOtherKinds{0, 1, 2, 4, 5};
    for (std::uint32_t n = 0; n < o.areas; ++n) {
        const auto group = static_cast<std::uint8_t>(rng.Below(groups));
        const std::uint8_t kind = rng.Unit() < o.kind3Ratio ? 3 : kOtherKinds[rng.Below(static_cast<std::uint32_t>(kOtherKinds.size()))];
        image.areas.push_back(SyntheticAreaDef(n, group, kind, rng));
    }
    return image;
}

// `records` area records named like the definitions of a board.
inline std::vector<std::uint8_t> SyntheticAreaFile(std::uint32_t records, std::uint64_t seed) {
    Rng rng(seed ^ 0xA2EAull);
    std::vector<std::uint8_t> b(std::size_t{records} * area_record::kSize, 0);
    for (std::uint32_t n = 0; n < records; ++n) {
        const AreaDef d = SyntheticAreaDef(n, static_cast<std::uint8_t>(rng.Below(6)), 3, rng);
        PutAreaRecord(b, std::size_t{n} * area_record::kSize, d.name, d.path);
    }
    return b;
}

// `entries` index entries numbering `records` records in order, with an
// empty position (0) now and then; past the last record every entry is 0.
inline std::vector<std::uint8_t> SyntheticAreaIndex(std::uint32_t entries, std::uint32_t records,
                                                    std::uint64_t seed) {
    Rng rng(seed ^ 0x1D8ull);
    std::vector<std::uint8_t> b(std::size_t{entries} * 2, 0);
    std::uint32_t next = 1;
    for (std::uint32_t k = 0; k < entries; ++k) {
        std::uint16_t value = 0;
        if (rng.Below(16) != 0 && next <= records && next <= 0xFFFF) value = static_cast<std::uint16_t>(next++);
        PutWord(b, std::size_t{k} * 2, value);
    }
    return b;
}

// ---------------------------------------------------------------------------

inline void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot create " + path);
    // An empty vector may hold no buffer at all, which fwrite must never get.
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !ok) throw std::runtime_error("cannot write " + path);
}

}  // namespace af::board_writer
