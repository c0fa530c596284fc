// What the Linux path layer (dos_path.cpp) shares with the file services
// beyond the path layer itself (platform/core/dos_path.h): whose symbolic
// links the way to a file to write may follow, and the record of the one
// refused.
#pragma once

#include <daycount/platform/path_buffer.h>

// Whose symbolic links the way to a file to write follows: the user's own
// and root's.
bool dos_trusted_owner(unsigned long owner);
// Keeps the link refused and its owner for file_refused_link.
void dos_note_refused_link(const dc_path_buffer& link, unsigned long owner);
