// The text files' inner switch, for tests: the file services themselves are
// declared in <daycount/platform/system.h>.
#pragma once

#include <daycount/platform/system.h>

// False makes text files use named temporaries, as on a file system without
// O_TMPFILE; true (the start) lets them use unnamed ones again.
void file_set_unnamed_temporaries(bool allowed);
