/* Preloaded into a run of the real binary to make calls fail as a poorer
 * host would make them fail, each when its variable is set:
 *   FAIL_OPENDIR     opendir and fdopendir fail with ENOMEM, as they do in
 *                    a process whose address space is used up;
 *   NO_O_TMPFILE     open and openat with O_TMPFILE fail with EOPNOTSUPP,
 *                    as on a file system without unnamed temporaries. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>

static int asked(const char* variable)
{
    const char* value = getenv(variable);
    return value && *value;
}

DIR* opendir(const char* name)
{
    static DIR* (*real)(const char*);
    if (asked("FAIL_OPENDIR")) {
        errno = ENOMEM;
        return NULL;
    }
    if (!real)
        real = (DIR * (*)(const char*)) dlsym(RTLD_NEXT, "opendir");
    return real(name);
}

DIR* fdopendir(int fd)
{
    static DIR* (*real)(int);
    if (asked("FAIL_OPENDIR")) {
        errno = ENOMEM;
        return NULL;
    }
    if (!real)
        real = (DIR * (*)(int)) dlsym(RTLD_NEXT, "fdopendir");
    return real(fd);
}

static int no_tmpfile(int flags)
{
    if ((flags & O_TMPFILE) == O_TMPFILE && asked("NO_O_TMPFILE")) {
        errno = EOPNOTSUPP;
        return 1;
    }
    return 0;
}

#define OPENAT(symbol)                                                                   \
    int symbol(int directory, const char* path, int flags, ...)                          \
    {                                                                                    \
        static int (*real)(int, const char*, int, ...);                                  \
        va_list more;                                                                    \
        va_start(more, flags);                                                           \
        mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE              \
                          ? (mode_t)va_arg(more, int)                                    \
                          : 0;                                                           \
        va_end(more);                                                                    \
        if (no_tmpfile(flags))                                                           \
            return -1;                                                                   \
        if (!real)                                                                       \
            real = (int (*)(int, const char*, int, ...))dlsym(RTLD_NEXT, #symbol);       \
        return real(directory, path, flags, mode);                                       \
    }

#define OPEN(symbol)                                                                     \
    int symbol(const char* path, int flags, ...)                                         \
    {                                                                                    \
        static int (*real)(const char*, int, ...);                                       \
        va_list more;                                                                    \
        va_start(more, flags);                                                           \
        mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE              \
                          ? (mode_t)va_arg(more, int)                                    \
                          : 0;                                                           \
        va_end(more);                                                                    \
        if (no_tmpfile(flags))                                                           \
            return -1;                                                                   \
        if (!real)                                                                       \
            real = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, #symbol);            \
        return real(path, flags, mode);                                                  \
    }

OPENAT(openat)
OPENAT(openat64)
OPEN(open)
OPEN(open64)
