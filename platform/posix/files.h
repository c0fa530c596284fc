// The text files' inner switch and hook, for tests: the file services
// themselves are declared in <daycount/platform/system.h>.
#pragma once

#include <daycount/platform/system.h>

// False makes text files use named temporaries, as on a file system without
// O_TMPFILE; true (the start) lets them use unnamed ones again.
void file_set_unnamed_temporaries(bool allowed);

// Fixed points of a text file's write, where a hook may act (raise a
// signal, say) as if something outside had struck there.
enum class dc_file_point {
    walked,               // the way to the file is walked and checked: nothing made yet
    created,              // file_create is done: the temporary (or the old file) is open
    rewritten_in_place,   // the new bytes are over the old, the old tail still after them
    named_before_rename,  // the temporary stands under its name, about to be renamed
};
using dc_file_point_hook = void (*)(dc_file_point point);
// nullptr: no hook (the start).
void file_set_point_hook(dc_file_point_hook hook);

// (Both in the test-only library, test_hooks.cpp.)  What they set
// (files.cpp):
extern bool dc_unnamed_temporaries;
extern dc_file_point_hook dc_file_point_reached;
