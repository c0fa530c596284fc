// The Linux back end's sizes: the most a path and a file name may take on
// the host, each with its terminating NUL.
#pragma once

#include <climits>
#include <cstddef>

inline constexpr size_t dc_path_size = PATH_MAX;
inline constexpr size_t dc_name_size = NAME_MAX + 1;
