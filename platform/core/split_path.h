// Where a path's last component starts, by the rule sys_split_path splits
// by (split_path.cpp): after an optional drive and the last separator.
#pragma once

#include <cstddef>
#include <string_view>

size_t dc_name_start(std::string_view path);
