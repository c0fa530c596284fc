// The tests' hooks into the Linux back end's text files (files.h), in the
// test-only library with the core's (platform/core/test_hooks.cpp).
#include "platform/posix/files.h"

void file_set_unnamed_temporaries(bool allowed) { dc_unnamed_temporaries = allowed; }

void file_set_point_hook(dc_file_point_hook hook) { dc_file_point_reached = hook; }
