// Board fixtures for the end-to-end tests.
#include "board_fixture.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "board_writer.h"

namespace af::e2e {

std::array<std::string, 26> BoardFixture::DefaultGroups() {
    std::array<std::string, 26> names{};
    names[0] = "Local areas";
    names[1] = "Network mail";
    return names;
}

BoardFixture::BoardFixture(const std::array<std::string, 26>& groupNames) {
    char pattern[] = "/tmp/af-e2e-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    config_ = root_ + "/config";
    work_ = root_ + "/work";
    std::filesystem::create_directory(config_);
    std::filesystem::create_directory(work_);

    board::SourceConfigImage source;
    source.blocks.push_back(board::GroupNameBlock(board::GroupNameFields(groupNames)));
    board::WriteFileBytes(config_ + "/SOURCE.CFG", source.Bytes());
    board::WriteFileBytes(config_ + "/BOARD.CFG", board::BoardConfigBytes(512));
}

BoardFixture::~BoardFixture() {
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

}  // namespace af::e2e
