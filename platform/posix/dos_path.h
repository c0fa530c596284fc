// What the Linux path layer (dos_path.cpp) shares with the file services
// beyond the path layer itself (platform/core/dos_path.h): the way to a
// file to write, walked by descriptors; whose symbolic links it may
// follow, the record of the one refused, and the reading of a link held.
#pragma once

#include <climits>
#include <string_view>

#include <daycount/platform/path_buffer.h>

#include "platform/core/dos_path.h"

// dos_resolve(path, dos_lookup::create), keeping what the walk reached: on
// success `directory` holds open the directory that holds the last
// component of the result's host path (the caller closes it).  Each part
// was checked on what was opened, and the walk went on from that alone,
// so the file made from `directory` is in the place checked, whatever
// names change meanwhile.  A path that ends in no entry of a directory
// (at a drive's root, or in `..`) fails with EISDIR.
dos_resolved dos_resolve_held(std::string_view path, int& directory);

// Whose symbolic links the way to a file to write follows: the user's own
// and root's.
bool dos_trusted_owner(unsigned long owner);
// Keeps the link refused and its owner for file_refused_link.
void dos_note_refused_link(const dc_path_buffer& link, unsigned long owner);
// Reads the target of the symbolic link held as `link` (an O_PATH
// descriptor) into `target`.  0, else an errno value.
int dos_read_link(int link, char (&target)[PATH_MAX]);
