// A scratch directory on a real disk for the file figures, made the current
// directory while it lives (the program's files have fixed names there).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace af::bench {

class ScratchDir {
public:
    // Under `parent` (TMPDIR or /tmp when empty).
    explicit ScratchDir(std::string parent = {});
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& Path() const { return path_; }
    // The file system's name ("ext4", "tmpfs", ...): on tmpfs a flush to
    // disk costs nothing and the figures say little.
    std::string FileSystemKind() const;

private:
    std::string path_;
    std::string previous_;
};

// Whole-file helpers; each aborts the run with a message on failure.
void WriteDurably(const std::string& name, const std::vector<std::uint8_t>& bytes);
void TruncateDurably(const std::string& name, std::uint64_t size);
std::uint64_t FileSize(const std::string& name);
void RemoveIfThere(const std::string& name);
// Flushes everything dirty, so the next timed run starts from a clean disk.
void Settle();
[[noreturn]] void Die(const std::string& message);

}  // namespace af::bench
