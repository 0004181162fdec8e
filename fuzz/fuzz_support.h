// What the fuzz targets share: a directory of their own for the files a run
// reads (made once per process, removed at its end), a program on the
// in-memory console there, and a way to stop loudly on a broken promise.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/file_conventions.h"
#include "frame/program.h"
#include "platform/environment.h"
#include "platform/memory_console.h"
#include "platform/posix_file_system.h"
#include "platform/record_files.h"
#include "platform/shell.h"
#include "screen/toolkit.h"

namespace af::fuzz {

// The current directory for the whole process: a fresh temporary one.
class FuzzDirectory {
public:
    FuzzDirectory() {
        char pattern[] = "/tmp/areaforge-fuzz-XXXXXX";
        if (!::mkdtemp(pattern)) std::abort();
        path_ = pattern;
        std::filesystem::current_path(path_);
    }
    ~FuzzDirectory() {
        std::error_code ec;
        std::filesystem::current_path("/", ec);
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

inline const FuzzDirectory& Directory() {
    static const FuzzDirectory directory;
    return directory;
}

// A new file under the name (never through an old one's other links).
inline void WriteFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
    std::error_code ec;
    std::filesystem::remove(name, ec);
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::vector<std::uint8_t> ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A broken promise: the fuzzer keeps the input that made it.
[[noreturn]] inline void Broken(const char* what) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}
inline void Require(bool holds, const char* what) {
    if (!holds) Broken(what);
}

// A program in the fuzz directory whose message boxes get the keys given.
struct FuzzProgram {
    explicit FuzzProgram(int boxKeys = 1) {
        env.values["AREAFORGE_SOURCE"] = Directory().Path();
        env.values["AREAFORGE_BOARD"] = Directory().Path();
        for (int i = 0; i < boxKeys; ++i) keys.Char(' ');
        tk.ScreenInit();
    }
    platform::MemoryConsole console;
    platform::ScriptedKeys keys;
    screen::Toolkit tk{console, keys};
    platform::PosixFileSystem disk;
    platform::FileServices fs{disk};
    platform::MapEnvironment env;
    platform::RecordingShell shell;
    frame::Program program{tk, fs, env, shell};
};

}  // namespace af::fuzz
