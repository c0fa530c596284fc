// What a path's drive is and where its last component starts, by the rules
// sys_split_path splits by (split_path.cpp), which the path layers share:
// the name starts after an optional drive and the last separator.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/core/letter_case.h"

// Whether the path begins with a drive: a letter and a colon.
inline bool dc_has_drive(std::string_view path)
{
    return path.size() >= 2 && dc_is_letter(path[0]) && path[1] == ':';
}

size_t dc_name_start(std::string_view path);
