// The area list as the commands print it: the columns of one position as
// text and as a JSON object, texts from the files in UTF-8.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "maint/area_board.h"

namespace af::frame {

// The column names, which are also the JSON keys.
std::vector<std::string> ListColumns();

// The header line and one line per position: tab-separated, no tab or
// newline inside a column.
std::string ListHeaderLine();
std::string ListTextLine(const maint::AreaLine& line);

// One position as a JSON object; `keys` from ListColumns.
std::string ListJsonObject(const maint::AreaLine& line, const std::vector<std::string>& keys);

// Text made safe inside a JSON string (without the quotes).
std::string JsonEscaped(std::string_view utf8);

}  // namespace af::frame
