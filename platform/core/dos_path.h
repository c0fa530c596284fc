// The DOS path layer: every path the system names (GTPATH, the batch file,
// the echo search patterns) becomes a host path here.  Each back end gives
// it (on Linux platform/posix/dos_path.cpp, by these rules):
//
//   - `\` and `/` both separate; empty components and `.` are skipped.
//   - `X:` is the directory in DAYCOUNT_DRIVE_X; an unmapped drive does not
//     exist.
//   - No drive and a leading `/`: a host path from the file-system root.
//   - No drive otherwise: the current drive, the mapped drive whose directory
//     holds the working directory (the longest such), else the host root.
//     A leading `\` starts at that drive's root; a path with no leading
//     separator starts at the working directory (which that drive holds).
//   - `X:NAME` (drive, no separator) starts at the working directory when
//     drive X holds it, else at X's root.
//   - `..` never climbs above the drive's directory (`/` for host paths).
//   - Each component is looked up ignoring case: the entry of exactly the
//     name given first, else the one entry that matches it ignoring case.
//     Where several match ignoring case and none exactly, the lookup fails
//     with dc_error_ambiguous_name: which one was meant cannot be told.
//     Where the directory may be searched but not listed, the name as
//     given is the only one there is.
//   - A path that starts at the working directory or on the current drive,
//     or on a drive mapped relative to the working directory, fails with
//     dc_error_no_working_directory when the working directory was
//     removed: it is never taken from somewhere else.
#pragma once

#include <string_view>

#include <daycount/platform/path_buffer.h>

// The host directory of a drive letter (either case), without a trailing
// slash and with symbolic links resolved when it exists; empty when the
// drive is not mapped.  `error`, when asked for, is 0, or why a mapped
// drive has no directory (empty then too): dc_error_no_working_directory
// for a relative mapping whose working directory was removed.
dc_path_buffer dos_drive_directory(char letter, int* error = nullptr);
// 'A'-'Z', or 0 when no mapped drive holds the working directory (or there
// is none).
char dos_current_drive();


enum class dos_lookup {
    existing,  // every component must exist
    create,    // the last one may be new: it keeps the name as given.  The
               // way to a file to write: a directory on it found ignoring
               // case that is a symbolic link must be the user's or root's,
               // else the lookup fails with dc_error_foreign_link
};

struct dos_resolved {
    bool ok = false;
    int error = 0;  // when not ok: an errno value or one of the dc_error_ codes
    dc_path_buffer host;  // the host path; when not ok, as far as it resolved
                          // followed by the rest as given (for messages), or
                          // the DOS path as given when nothing resolved
    size_t resolved_length = 0;  // when a component failed: the bytes of
                                 // `host` before it (its directory)
    // With dc_error_ambiguous_name: the first two names, in byte order, that
    // match the component ignoring case.
    char twins[2][dc_name_size] = {};
};
dos_resolved dos_resolve(std::string_view path, dos_lookup lookup);
