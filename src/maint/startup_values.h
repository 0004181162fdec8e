// What start-up reads once from the configurations and the settings.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "area/area_record.h"
#include "files/source_layout.h"

namespace af::maint {

struct StartupValues {
    // The source configuration: its path, where its area definitions begin,
    // and its 26 group names.
    std::string sourceConfigPath;
    std::uint32_t sourceAreaOffset = 0;
    std::array<std::string, files::source_layout::kGroupCount> groupNames;
    // The second configuration's first block.
    std::vector<std::uint8_t> secondConfigBlock;
    // The template of new areas, from the settings file.
    area::AreaRecord globalRecord;
};

}  // namespace af::maint
