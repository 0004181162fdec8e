// makeboard: writes a synthetic board (configuration files, area file and
// area index) into a directory, for demonstrations, tests and benchmarks.
// The same arguments and seed always give the same bytes.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board_writer.h"

namespace {

using namespace af::board_writer;

// Follows "usage: NAME", NAME as the tool was called (installed, it is
// areaforge-makeboard).
constexpr const char* kUsage = R"( DIR [options]

Writes a synthetic board into DIR (created if missing):
  SOURCE.CFG  version, table size, tagged blocks (the group names, tag 12,
              among others), a skipped table and the area definitions
  BOARD.CFG   the second configuration: a version word and data
  AREAS.DAT   area records (only with --area-file)
  AREAS.IDX   area index entries (only with --index)
Point AREAFORGE_SOURCE and AREAFORGE_BOARD at DIR to use it.

Source configuration:
  --areas N            area definitions (default 48)
  --groups K           groups A.. that get names and definitions, 1..26 (default 6)
  --kind3-ratio R      share of definitions of kind 3, 0..1 (default 0.75)
  --table N S          N records of S bytes between blocks and definitions (default 4 120)
  --other-blocks K     tagged blocks besides the group names (default 3)
  --source-version V   format version word (default 6; the program takes only 6)
A readable file keeps L + N x S at most 65535 (L: the blocks' length); a table
above 16 MiB is counted in the header but not written.

Deliberately broken source configurations:
  --no-group-block     leave the group-name block out
  --block-length L     write L as the blocks' length instead of their real length
  --partial-def B      append a definition cut short after B bytes (1..189)
  --cut-source B       keep only the first B bytes of SOURCE.CFG (fewer than
                       it has)
  --no-source          write no SOURCE.CFG

Second configuration:
  --board-version V    version word (default 768; the program takes 512 and up)
  --board-size B       file size in bytes (default 7168; the program reads 6331)
  --no-board           write no BOARD.CFG

Area files (for benchmarks):
  --area-file N        write AREAS.DAT with N records of 224 bytes
  --index N            write AREAS.IDX with N entries (record numbers, some 0)

Deliberately damaged board files (each kind needs the files it damages):
  --damage KIND        odd-index      one byte more in AREAS.IDX (--index)
                       partial-record 100 bytes of a record more in AREAS.DAT
                                      (--area-file)
                       past-end       the last position names a record past the
                                      end (--area-file, --index 1 or more)
                       named-twice    position 2 names the record of position 1
                                      (--index 2 or more)
                       same-path      record 2 gets the JAMbase path of record 1
                                      (--area-file 2 or more)
                       short-settings an AREAFORG.SET of 100 bytes
                       (may be given once for each kind)

Other:
  --seed S             seed of names, kinds and filler bytes (default 1)
  --quiet              print no summary
  --help               show this text
Numbers may be given in decimal or as 0x... hexadecimal. An option that would
change nothing (a source option with --no-source, a damage without its files)
is refused.
)";

// Tables beyond this are left out of the file (its header still counts
// them): the program turns such a file down long before it would read them.
constexpr std::uint64_t kLargestTable = 16u << 20;

// What Parse makes of the command line; main and its helpers get it as const. The optional fields
// tell "not given" from 0, since 0 is a request of its own: --index 0 writes an empty AREAS.IDX,
// --cut-source 0 an empty SOURCE.CFG. partialDef can use plain 0 for "not given" because Parse
// refuses --partial-def 0.
struct Arguments {
    std::string dir;
    BoardOptions board;
    std::optional<std::uint32_t> blockLength;
    std::uint32_t partialDef = 0;
    std::optional<std::uint64_t> cutSource;
    bool source = true;
    std::uint16_t boardVersion = 768;
    std::uint32_t boardSize = 7168;
    bool boardFile = true;
    std::optional<std::uint32_t> areaFile;
    std::optional<std::uint32_t> index;
    std::vector<std::string> damage;
    bool quiet = false;
    // The options given that shape SOURCE.CFG or BOARD.CFG, which
    // --no-source or --no-board leave out.
    std::vector<std::string> sourceOptions;
    std::vector<std::string> boardOptions;
};

// Each kind of damage and the files it damages: without them it would do
// nothing, and is refused.
struct DamageKind {
    const char* name;
    std::optional<std::uint32_t> records;  // AREAS.DAT of at least this many records
    std::optional<std::uint32_t> entries;  // AREAS.IDX of at least this many entries
};
// An empty optional means the file is not needed at all; 0 means it must be asked for but may hold
// nothing. So odd-index works with --index 0, where the added byte becomes the whole file.
constexpr DamageKind kDamageKinds[] = {
    {"odd-index", std::nullopt, 0},   {"partial-record", 0, std::nullopt},
    {"past-end", 0, 1},               {"named-twice", std::nullopt, 2},
    {"same-path", 2, std::nullopt},   {"short-settings", std::nullopt, std::nullopt},
};

// The result points into kDamageKinds, or is null for an unknown name. Parse checks for null when
// it reads --damage, so its later loop dereferences the result without asking again.
const DamageKind* FindDamageKind(std::string_view name) {
    for (const DamageKind& k : kDamageKinds)
        if (name == k.name) return &k;
    return nullptr;
}

// "--area-file 2 or more and --index": what a kind of damage needs.
std::string Needs(const DamageKind& k) {
    const auto option = [](const char* name, std::uint32_t least) {
        return least > 0 ? std::string(name) + ' ' + std::to_string(least) + " or more" : std::string(name);
    };
    // For past-end, with 0 records and 1 entry, this gives "--area-file and --index 1 or more".
    std::string needs;
    if (k.records) needs = option("--area-file", *k.records);
    if (k.entries) needs += (needs.empty() ? "" : " and ") + option("--index", *k.entries);
    return needs;
}

// The name the tool was called by, for its messages.
std::string ToolName(const char* argv0) {
    const std::string_view path = argv0 != nullptr && *argv0 != '\0' ? argv0 : "makeboard";
    // Without a slash the whole text is the name; "/usr/bin/makeboard" gives "makeboard".
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Exit status 2 marks a command line that cannot be carried out, while main returns 1 for an error
// during the work. As this never returns, callers go on after a failed check without an else.
[[noreturn]] void Fail(const std::string& self, const std::string& message) {
    std::cerr << self << ": " << message << "\n(" << self << " --help shows the options)\n";
    std::exit(2);
}

std::uint64_t Number(const std::string& self, std::string_view option, const char* text, std::uint64_t max) {
    // strtoull sets errno on overflow but does not clear it on success, so an older error would
    // look like a bad number. For --seed, whose limit is the full 64 bits, errno is the one sign
    // of an overflow.
    errno = 0;
    char* end = nullptr;
    // Base 0 lets the prefix choose the base, so 0x10 is read as 16. strtoull also accepts "-1"
    // and wraps it to the largest value, which the limit of --seed would let through; hence the
    // test for a minus below.
    const unsigned long long v = std::strtoull(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0' || text[0] == '-' || v > max)
        Fail(self, std::string(option) + ": not a number from 0 to " + std::to_string(max) + ": " + text);
    return v;
}

// One pass reads the options, and the checks between options follow after the loop, so their order
// on the command line does not matter. A number given twice keeps its last value. Mistakes end the
// program through Fail, so a returned Arguments has passed every check here.
Arguments Parse(const std::string& self, int argc, char** argv) {
    Arguments a;
    // Moves the caller's i onto the value, so that the loop does not read it again as an option.
    // The next argument is taken whatever it looks like: in "--seed --quiet" the text "--quiet"
    // reaches Number, which refuses it.
    auto value = [&](int& i, std::string_view option) -> const char* {
        if (i + 1 >= argc) Fail(self, std::string(option) + " needs a value");
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << "usage: " << self << kUsage;
            std::exit(0);
        } else if (arg == "--areas") {
            a.sourceOptions.emplace_back(arg);
            a.board.areas = static_cast<std::uint32_t>(Number(self, arg, value(i, arg), 10'000'000));
        } else if (arg == "--groups") {
            a.sourceOptions.emplace_back(arg);
            a.board.groups = static_cast<std::uint32_t>(Number(self, arg, value(i, arg), 26));
            // Number accepts everything from 0 up to its limit, so a lower bound of 1 needs its
            // own test.
            if (a.board.groups == 0) Fail(self, "--groups: at least 1");
        } else if (arg == "--kind3-ratio") {
            a.sourceOptions.emplace_back(arg);
            const char* text = value(i, arg);
            char* end = nullptr;
            a.board.kind3Ratio = std::strtod(text, &end);
            // The range test is written as a negation so that it also refuses "nan", which strtod
            // accepts: comparisons with NaN are false, and the negation turns that into a failure.
            if (end == text || *end != '\0' || !(a.board.kind3Ratio >= 0.0 && a.board.kind3Ratio <= 1.0))
                Fail(self, std::string("--kind3-ratio: not a number from 0 to 1: ") + text);
        } else if (arg == "--table") {
            a.sourceOptions.emplace_back(arg);
            // This option takes two values, and each call of value moves i on by one. The count
            // must therefore be read before the size: "4 120" means 4 records of 120 bytes.
            a.board.tableCount = static_cast<std::uint16_t>(Number(self, arg, value(i, arg), 0xFFFF));
            a.board.tableRecordSize = static_cast<std::uint16_t>(Number(self, arg, value(i, arg), 0xFFFF));
        } else if (arg == "--other-blocks") {
            a.sourceOptions.emplace_back(arg);
            a.board.otherBlocks = static_cast<std::uint32_t>(Number(self, arg, value(i, arg), 100));
        } else if (arg == "--source-version") {
            a.sourceOptions.emplace_back(arg);
            a.board.sourceVersion = static_cast<std::uint16_t>(Number(self, arg, value(i, arg), 0xFFFF));
        } else if (arg == "--no-group-block") {
            a.sourceOptions.emplace_back(arg);
            a.board.groupBlock = false;
        } else if (arg == "--block-length") {
            a.sourceOptions.emplace_back(arg);
            a.blockLength = static_cast<std::uint32_t>(Number(self, arg, value(i, arg), 0xFFFFFFFF));
        } else if (arg == "--partial-def") {
            a.sourceOptions.emplace_back(arg);
            // The limit is 189, one byte less than a definition, because 190 bytes would be a
            // whole one.
            a.partialDef = static_cast<std::uint32_t>(Number(self, arg, value(i, arg), source::kAreaDefSize - 1));
            if (a.partialDef == 0) Fail(self, "--partial-def: at least 1 (0 bytes of a definition add nothing)");
        } else if (arg == "--cut-source") {
            a.sourceOptions.emplace_back(arg);
            // The file's real size is not known yet, so MakeSource checks this value once the
            // bytes exist.
            a.cutSource = Number(self, arg, value(i, arg), 0xFFFFFFFF);
        } else if (arg == "--no-source") {
            a.source = false;
        } else if (arg == "--board-version") {
            a.boardOptions.emplace_back(arg);
            a.boardVersion = static_cast<std::uint16_t>(Number(self, arg, value(i, arg), 0xFFFF));
        } else if (arg == "--board-size") {
            a.boardOptions.emplace_back(arg);
            a.boardSize = static_cast<std::uint32_t>(Number(self, arg, value(i, arg), 100'000'000));
        } else if (arg == "--no-board") {
            a.boardFile = false;
        } else if (arg == "--area-file") {
            // Index entries are 16 bits wide, so 65535 is the highest record number one can hold.
            a.areaFile = static_cast<std::uint32_t>(Number(self, arg, value(i, arg), 0xFFFF));
        } else if (arg == "--index") {
            a.index = static_cast<std::uint32_t>(Number(self, arg, value(i, arg), 0xFFFF));
        } else if (arg == "--damage") {
            const std::string kind = value(i, arg);
            if (FindDamageKind(kind) == nullptr) Fail(self, "--damage: no such kind: " + kind);
            // Damage can undo itself when repeated: odd-index twice would add two bytes, which
            // make a whole entry again.
            if (std::find(a.damage.begin(), a.damage.end(), kind) != a.damage.end())
                Fail(self, "--damage " + kind + " given twice");
            a.damage.push_back(kind);
        } else if (arg == "--seed") {
            // Not noted in sourceOptions or boardOptions, because the seed also shapes the area
            // file and the index and so keeps a use with --no-source or --no-board.
            a.board.seed = Number(self, arg, value(i, arg), UINT64_MAX);
        } else if (arg == "--quiet") {
            a.quiet = true;
        } else if (!arg.empty() && arg[0] == '-') {
            // A directory whose name begins with a dash ends up here too; it can be given as
            // ./-name.
            Fail(self, "unknown option " + std::string(arg));
        } else if (a.dir.empty()) {
            a.dir = arg;
        } else {
            Fail(self, "one directory only");
        }
    }
    // main calls back() on the directory, which needs at least one character.
    if (a.dir.empty()) Fail(self, "no directory given");
    if (!a.source && !a.sourceOptions.empty())
        Fail(self, a.sourceOptions.front() + " shapes SOURCE.CFG, which --no-source leaves out");
    if (!a.boardFile && !a.boardOptions.empty())
        Fail(self, a.boardOptions.front() + " shapes BOARD.CFG, which --no-board leaves out");
    for (const std::string& name : a.damage) {
        const DamageKind& k = *FindDamageKind(name);
        // A kind that does not need the file passes at once; otherwise the file must be asked for
        // and be large enough. same-path with --area-file 1 fails here, as there is no record 2 to
        // change.
        const bool records = !k.records || (a.areaFile && *a.areaFile >= *k.records);
        const bool entries = !k.entries || (a.index && *a.index >= *k.entries);
        // Damage reads a.areaFile and fixed index positions without checks of its own and relies
        // on this refusal, as does the past-end test just below.
        if (!records || !entries)
            Fail(self, "--damage " + name + " needs " + Needs(k) + ": without them it damages nothing");
        // No entry can name a record past the end of the largest area file.
        if (name == "past-end" && *a.areaFile >= 0xFFFF)
            Fail(self, "--damage past-end needs --area-file 65534 or fewer: no entry names a record past 65535");
    }
    return a;
}

// The real size of the blocks and the length field are printed side by side, so a length set by
// --block-length shows up as a difference. The definitions are counted from the image, so the
// count stays the same when --cut-source shortens the file.
void PrintSource(const SourceConfigImage& image, std::size_t bytes) {
    std::printf("SOURCE.CFG  %zu bytes, version %u: %zu definitions from offset %llu "
                "(blocks %u bytes, length field %u, table %u x %u)\n",
                bytes, image.version, image.areas.size(), static_cast<unsigned long long>(image.AreaDefsOffset()),
                image.BlockAreaSize(), image.BlockAreaLength(), image.tableCount, image.tableRecordSize);
    std::array<std::uint32_t, source::kGroupCount> all{}, kind3{};
    for (const AreaDef& d : image.areas) {
        // Group() can return up to 255 but the arrays hold 26 counters. This holds because
        // SyntheticSource draws groups below 26.
        ++all[d.Group()];
        // Kind() looks at the low four bits alone, so a kind word of 0x23, with the noise
        // SyntheticAreaDef adds above them, still counts as kind 3.
        if (d.Kind() == 3) ++kind3[d.Group()];
    }
    for (std::size_t g = 0; g < source::kGroupCount; ++g)
        if (all[g] > 0)
            std::printf("  group %c  %-36s %6u of kind 3, %6u in all\n", static_cast<char>('A' + g),
                        names::kGroups[g].name, kind3[g], all[g]);
}

// The damage asked for, done to the files before they are written.
void Damage(const Arguments& a, std::vector<std::uint8_t>& records, std::vector<std::uint8_t>& index,
            const std::string& dir) {
    // Reads the entry as PutWord wrote it, low byte first: 0x34 0x12 is 0x1234. k counts from 0,
    // so position 1 of the help text is entry(0).
    const auto entry = [&](std::size_t k) { return static_cast<std::uint16_t>(index[2 * k] | index[2 * k + 1] << 8); };
    for (const std::string& kind : a.damage) {
        if (kind == "odd-index") {
            index.push_back(0x01);
        } else if (kind == "partial-record") {
            // 100 of a record's 224 bytes, added at the end so that the whole records keep their
            // offsets and same-path works before or after it.
            records.insert(records.end(), 100, 0x5A);
        } else if (kind == "past-end") {
            // With 10 records the entry names record 15. The cap keeps the sum within 16 bits, and
            // because Parse allows at most 65534 records here, even 65535 lies past the end.
            const auto pastEnd = static_cast<std::uint16_t>(std::min<std::uint32_t>(*a.areaFile + 5, 0xFFFF));
            // Dividing and multiplying by 2 drops the extra byte odd-index may have added: of 9
            // bytes, 8 count and the last entry starts at 6. An index without entries would make
            // the subtraction wrap; Parse demands at least one.
            PutWord(index, index.size() / 2 * 2 - 2, pastEnd);
        } else if (kind == "named-twice") {
            // Position 1 may be empty: both then name the record position 2 named.
            const std::uint16_t twice = entry(0) != 0 ? entry(0) : entry(1) != 0 ? entry(1) : 1;
            PutWord(index, 0, twice);
            PutWord(index, 2, twice);
        } else if (kind == "same-path") {
            // Copies 61 bytes, the length byte and the 60 bytes of text, from offset 145 to 369.
            // Without the length byte, paths of different lengths would not come out equal.
            std::copy_n(records.begin() + area_record::kJamBase, area_record::kJamBaseCapacity + 1,
                        records.begin() + area_record::kSize + area_record::kJamBase);
        } else if (kind == "short-settings") {
            // Unlike the other kinds, this one writes its file at once, so the directory must
            // exist before Damage is called.
            WriteFileBytes(dir + "AREAFORG.SET", std::vector<std::uint8_t>(100, 0));
        }
    }
}

// SOURCE.CFG as asked for, and the image it was made from (for the summary);
// made before anything is written, so that a refusal writes nothing.
struct SourceFile {
    SourceConfigImage image;
    std::vector<std::uint8_t> bytes;
};

// The order matters: the length field, the table choice and the partial definition must be set
// before Bytes() lays the file out, and the cut comes last because it works on the finished bytes.
SourceFile MakeSource(const Arguments& a, const std::string& self) {
    SourceFile file{SyntheticSource(a.board), {}};
    SourceConfigImage& image = file.image;
    image.declaredBlockAreaLength = a.blockLength;
    // Widened first because two 16-bit values are multiplied as int, which 65535 x 65535 would
    // overflow.
    const std::uint64_t tableBytes = std::uint64_t{image.tableCount} * image.tableRecordSize;
    if (tableBytes > kLargestTable) {
        image.writeTable = false;
        std::fprintf(stderr, "%s: note: the table of %llu bytes is left out of SOURCE.CFG\n", self.c_str(),
                     static_cast<unsigned long long>(tableBytes));
    }
    if (a.partialDef > 0) {
        // A generator of its own, seeded from the board's seed, keeps the partial definition the
        // same from run to run.
        Rng rng(a.board.seed ^ 0x9A27ull);
        std::vector<std::uint8_t> def(source::kAreaDefSize, 0);
        // The number continues after the last definition: with 48 areas it is 48, the second use
        // of topic 16, named "Lanternnet Music 2".
        PutAreaDef(def, 0, SyntheticAreaDef(static_cast<std::uint32_t>(image.areas.size() % 1000), 0, 3, rng));
        image.trailing.assign(def.begin(), def.begin() + a.partialDef);
    }
    file.bytes = image.Bytes();
    if (a.cutSource) {
        // A cut equal to the size is refused too: for a file of 1000 bytes, 999 is the largest cut
        // that removes something.
        if (*a.cutSource >= file.bytes.size())
            Fail(self, "--cut-source: SOURCE.CFG has " + std::to_string(file.bytes.size()) + " bytes, so " +
                           std::to_string(*a.cutSource) + " cuts nothing off");
        file.bytes.resize(static_cast<std::size_t>(*a.cutSource));
    }
    return file;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string self = ToolName(argv[0]);
    const Arguments a = Parse(self, argc, argv);
    try {
        std::optional<SourceFile> source;
        if (a.source) source = MakeSource(a, self);
        // Also creates missing parents and accepts a directory that already exists. Files left
        // there by an earlier run are replaced only if this run writes them too; nothing is
        // deleted.
        std::filesystem::create_directories(a.dir);
        const std::string dir = a.dir.back() == '/' ? a.dir : a.dir + '/';

        if (source) {
            const SourceConfigImage& image = source->image;
            WriteFileBytes(dir + "SOURCE.CFG", source->bytes);
            if (!a.quiet) PrintSource(image, source->bytes.size());
            // Uses the length the header declares, not the real size of the blocks, since a reader
            // sees the former. With the default table of 480 bytes, --block-length 65100 gives
            // 65580 and brings the note; the file is written all the same.
            const std::uint64_t relative = std::uint64_t{image.BlockAreaLength()} +
                                           std::uint64_t{image.tableCount} * image.tableRecordSize;
            if (relative > 0xFFFF)
                std::fprintf(stderr, "%s: note: L + N x S = %llu, beyond what the program reads\n", self.c_str(),
                             static_cast<unsigned long long>(relative));
        }
        if (a.boardFile) {
            // A size of 1 keeps just the low byte of the version, and 0 gives an empty file.
            WriteFileBytes(dir + "BOARD.CFG", BoardConfigBytes(a.boardVersion, a.boardSize, a.board.seed));
            if (!a.quiet) std::printf("BOARD.CFG   %u bytes, version %u\n", a.boardSize, a.boardVersion);
        }
        std::vector<std::uint8_t> records, index;
        if (a.areaFile) records = SyntheticAreaFile(*a.areaFile, a.board.seed);
        // Without --area-file the index numbers as many records as it has entries. With 50
        // records, the entries after the one for record 50 are 0.
        if (a.index) index = SyntheticAreaIndex(*a.index, a.areaFile.value_or(*a.index), a.board.seed);
        // Must come after both vectors are filled and before they are written, as it changes them
        // in place.
        Damage(a, records, index, dir);
        if (a.areaFile) {
            WriteFileBytes(dir + "AREAS.DAT", records);
            if (!a.quiet) std::printf("AREAS.DAT   %u records\n", *a.areaFile);
        }
        if (a.index) {
            WriteFileBytes(dir + "AREAS.IDX", index);
            if (!a.quiet) std::printf("AREAS.IDX   %u entries\n", *a.index);
        }
    } catch (const std::exception& e) {
        // Failures to create the directory or write a file arrive here. Files finished before the
        // error stay in the directory.
        std::cerr << self << ": " << e.what() << '\n';
        return 1;
    }
    return 0;
}
