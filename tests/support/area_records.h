// AreaFile contents for tests: records with the fields the area list shows,
// and every other byte (string tails included) a filler that no field shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "area/area_record.h"

namespace af::testing {

struct TestArea {
    std::string name, path;
    std::uint8_t type = 0;
    std::uint16_t group = 0;
    std::string origin = {};
};

inline std::vector<std::uint8_t> AreaRecordBytes(const std::vector<TestArea>& areas) {
    std::vector<std::uint8_t> bytes;
    for (const TestArea& a : areas) {
        area::AreaRecord r;
        r.Raw().fill(0x5A);
        r.SetName(a.name);
        r.SetJAMbase(a.path);
        r.SetOrigin(a.origin);
        r.SetByte(area::offset::kType, a.type);
        r.SetWord(area::offset::kGroup, a.group);
        bytes.insert(bytes.end(), r.Raw().begin(), r.Raw().end());
    }
    return bytes;
}

}  // namespace af::testing
