// What the file services (<daycount/platform/system.h>) do the same on every
// back end, for the back ends' own files.cpp and find.cpp.
#pragma once

#include <cstdarg>
#include <string_view>

#include <daycount/platform/path_buffer.h>

#include "platform/core/dos_path.h"
#include "platform/core/format.h"

// The start of sys_find_each: `pattern` split where its name starts, the
// directory before that resolved by the path layer, and *directory (when
// not null) set as sys_find_each tells it.  True with the directory in
// `resolved` and the last component in `name_pattern`; false, errno set,
// when the search cannot start: ENOENT for no pattern or no name in it,
// else the path layer's error.
bool dc_find_start(const char* pattern, dc_path_buffer* directory, dos_resolved& resolved,
                   std::string_view& name_pattern);

// The text of file_printf on a file whose first failure is `file_error`:
// -1 when the file has failed already or the format makes no text (a long
// text that finds no memory fails the file with ENOMEM), with nothing to
// give back; else the text's length, its text in `out`, which
// dc_format_release gives back.
int dc_file_text(dc_formatted& out, int& file_error, const char* format, va_list arguments);
