// What the area tests share: a fresh working directory per test (file names
// are relative to it), the toolkit on the in-memory console, and file helpers.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "faulty_file_system.h"
#include "files/file_conventions.h"
#include "platform/memory_console.h"
#include "platform/record_files.h"
#include "platform/posix_file_system.h"
#include "screen/toolkit.h"

namespace af::area::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ReadBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& name, const Bytes& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Bytes that differ from position to position, so a shifted copy shows.
inline Bytes Pattern(std::size_t size, std::uint8_t seed = 1) {
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7);
    return b;
}

class AreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "areaforge-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        std::filesystem::current_path(dir_);
        tk.ScreenInit();
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    platform::MemoryConsole console;
    platform::ScriptedKeys keys;
    screen::Toolkit tk{console, keys};
    platform::PosixFileSystem disk;
    af::testing::FaultyFileSystem faults{disk};
    platform::FileServices fs{faults};
    files::FileConventions files{tk, fs};

private:
    std::filesystem::path previous_;
    std::filesystem::path dir_;
};

}  // namespace af::area::testing
