// What the file services (<daycount/platform/system.h>) do the same on every
// back end, for the back ends' own find.cpp.
#pragma once

#include <string_view>

#include <daycount/platform/path_buffer.h>

#include "platform/core/dos_path.h"

// The start of sys_find_each: `pattern` split where its name starts, the
// directory before that resolved by the path layer, and *directory (when
// not null) set as sys_find_each tells it.  True with the directory in
// `resolved` and the last component in `name_pattern`; false, errno set,
// when the search cannot start: ENOENT for no pattern or no name in it,
// else the path layer's error.
bool dc_find_start(const char* pattern, dc_path_buffer* directory, dos_resolved& resolved,
                   std::string_view& name_pattern);
