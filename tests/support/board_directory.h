// The board fixture: each test, fuzz run or whole program run gets a
// directory of its own for the board's files, made fresh in the temporary
// directory and removed with all it holds afterwards.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace af::testing {

// A new, empty directory under $TMPDIR (else /tmp) whose name starts with
// `prefix`. Throws when none can be made.
std::string MakeTemporaryDirectory(std::string_view prefix);

// Makes the directory current while it lives; then the one that was current
// before is current again.
class InDirectory {
public:
    explicit InDirectory(const std::string& path);
    ~InDirectory();
    InDirectory(const InDirectory&) = delete;
    InDirectory& operator=(const InDirectory&) = delete;

private:
    std::filesystem::path previous_;
};

// A temporary directory, current while it lives: file names without a
// directory name the board's files.
class BoardDirectory {
public:
    explicit BoardDirectory(std::string_view prefix = "areaforge-test");
    ~BoardDirectory();
    BoardDirectory(const BoardDirectory&) = delete;
    BoardDirectory& operator=(const BoardDirectory&) = delete;

    const std::string& Path() const { return path_; }
    std::string PathOf(const std::string& name) const { return path_ + '/' + name; }

private:
    std::string path_;
    std::optional<InDirectory> current_;
};

}  // namespace af::testing
