// The DOS back end's sizes: the most a path and a file name may take, each
// with its terminating NUL; and what separates a path's components.  DOS
// itself takes no path longer than 80 bytes (drive, 64 bytes of
// directories, an 8.3 name, the NUL); the buffer holds more, so that a
// longer path given is DOS's to refuse, by its own rule.
#pragma once

#include <cstddef>

inline constexpr size_t dc_path_size = 128;
inline constexpr size_t dc_name_size = 13;  // 8.3
inline constexpr char dc_path_separator = '\\';
