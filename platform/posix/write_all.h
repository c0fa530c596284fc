// Writing bytes to a descriptor whole: the one loop that every writer of
// the Linux back end (the renderer, standard output and error, the text
// files, the signal handlers' restore bytes) goes through.  Only calls that
// are safe in a signal handler.
#pragma once

#include <sys/types.h>

#include <cstddef>

// Writes all `length` bytes to fd, at `offset` when it is 0 or more (else
// at the descriptor's own offset): a write cut short goes on where it
// stopped, one interrupted by a signal is made again, and a descriptor that
// would block is waited on until it takes more.  0, or the errno value of
// the failure (EIO for a write that took nothing); `done`, when not null,
// counts the bytes that reached fd either way.
int write_all(int fd, const char* bytes, size_t length, off_t offset = -1, size_t* done = nullptr);
