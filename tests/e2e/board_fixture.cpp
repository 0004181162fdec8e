// Board fixtures for the end-to-end tests.
#include "board_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "board_directory.h"

namespace af::e2e {

// Builds a throwaway board on disk for one test and gives the program under test an environment
// and a working directory that lead to it. Each constructor makes a temporary root with a config
// and a work directory below it, then fills config either from configuration images or by running
// the makeboard binary, whose area files are moved on to work. The environment, the run options
// and the file helpers all rest on the paths set there, and the destructor deletes the whole root.
std::array<std::string, 26> BoardFixture::DefaultGroups() {
    std::array<std::string, 26> names{};
    names[0] = "Local areas";
    names[1] = "Network mail";
    return names;
}

void BoardFixture::MakeDirectories() {
    root_ = testing::MakeTemporaryDirectory("af-e2e");
    config_ = root_ + "/config";
    work_ = root_ + "/work";
    std::filesystem::create_directory(config_);
    std::filesystem::create_directory(work_);
}

BoardFixture::BoardFixture(const std::array<std::string, 26>& groupNames) {
    board_writer::SourceConfigImage source;
    source.blocks.push_back(board_writer::GroupNameBlock(board_writer::GroupNameFields(groupNames)));
    MakeDirectories();
    testing::WriteBytes(config_ + "/SOURCE.CFG", source.Bytes());
    testing::WriteBytes(config_ + "/BOARD.CFG", board_writer::BoardConfigBytes(512));
}

BoardFixture::BoardFixture(const board_writer::SourceConfigImage& source) {
    MakeDirectories();
    testing::WriteBytes(config_ + "/SOURCE.CFG", source.Bytes());
    testing::WriteBytes(config_ + "/BOARD.CFG", board_writer::BoardConfigBytes(512));
}

namespace {

// makeboard into `dir`; its area files, if any, then move to `work`.
void RunMakeboard(const std::string& dir, const Makeboard& makeboard, const std::string& work) {
    std::vector<std::string> argv = {MAKEBOARD_BINARY, dir, "--quiet"};
    argv.insert(argv.end(), makeboard.args.begin(), makeboard.args.end());
    std::vector<char*> pointers;
    // These pointers lead into the strings of argv, so argv must not change from here until execv
    // has used them. The null pointer added last is how execv finds the end of the list.
    for (auto& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        execv(pointers[0], pointers.data());
        // Reached only when execv fails. _exit leaves the forked copy without running the exit
        // handlers or flushing the buffers it shares with the test process, and 127 makes the
        // parent throw below.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("makeboard failed");
    // Files that this run did not write are skipped, so one already in `work` stays; a file of the
    // same name there is replaced.
    for (const char* name : {"AREAS.DAT", "AREAS.IDX", "AREAFORG.SET"}) {
        if (std::filesystem::exists(dir + "/" + name)) std::filesystem::rename(dir + "/" + name, work + "/" + name);
    }
}

}  // namespace

BoardFixture::BoardFixture(const Makeboard& makeboard) {
    MakeDirectories();
    RunMakeboard(config_, makeboard, work_);
}

void BoardFixture::TakeAreaFilesFrom(const Makeboard& makeboard) const {
    // A directory apart from config_, so that the configuration the fixture already has is not
    // overwritten by makeboard's.
    const std::string dir = root_ + "/makeboard";
    std::filesystem::create_directory(dir);
    RunMakeboard(dir, makeboard, work_);
}

BoardFixture::~BoardFixture() {
    // The form with an error code does not throw on a failed removal; an exception leaving a
    // destructor would end the whole test program.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::map<std::string, std::string> BoardFixture::Env() const {
    return {{"AREAFORGE_SOURCE", config_}, {"AREAFORGE_BOARD", config_}};
}

RunOptions BoardFixture::Options() const {
    RunOptions options;
    options.env = Env();
    options.cwd = work_;
    return options;
}

void BoardFixture::WriteWorkFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    testing::WriteBytes(work_ + "/" + name, bytes);
}

std::vector<std::uint8_t> BoardFixture::ReadWorkFile(const std::string& name) const {
    std::ifstream in(work_ + "/" + name, std::ios::binary);
    // A missing file throws, while an empty one gives an empty vector, so a test can tell the two
    // apart.
    if (!in) throw std::runtime_error("no file " + name + " in the working directory");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool BoardFixture::WorkFileExists(const std::string& name) const {
    return std::filesystem::exists(work_ + "/" + name);
}

std::vector<std::uint8_t> Record(const std::string& name, const std::string& path, std::uint8_t type,
                                 std::uint16_t group) {
    // The offsets leave 40 bytes for the name (5 to 44) and 60 for the path (146 to 205). The
    // group is stored low byte first: 300 becomes 2Ch at 206 and 01h at 207.
    std::vector<std::uint8_t> r(224, 0);
    r[4] = static_cast<std::uint8_t>(name.size());
    std::copy(name.begin(), name.end(), r.begin() + 5);
    r[45] = type;
    r[145] = static_cast<std::uint8_t>(path.size());
    std::copy(path.begin(), path.end(), r.begin() + 146);
    r[206] = static_cast<std::uint8_t>(group);
    r[207] = static_cast<std::uint8_t>(group >> 8);
    return r;
}

std::map<std::string, std::vector<std::uint8_t>> AreaFiles(const BoardFixture& board) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const char* name : {"AREAS.DAT", "AREAS.IDX", "AREAS.BAK", "AREAFORG.SET"})
        if (board.WorkFileExists(name)) files[name] = board.ReadWorkFile(name);
    return files;
}

PlainRun RunIn(const BoardFixture& board, const std::vector<std::string>& args) {
    return RunWithoutTerminal(args, board.Env(), board.WorkDir());
}

}  // namespace af::e2e
