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

/* One open call: `parameters` are its own, `arguments` what it passes on,
 * with the mode read from its variable arguments. */
#define OPEN_CALL(symbol, parameters, arguments)                                         \
    int symbol parameters                                                                \
    {                                                                                    \
        static __typeof__(symbol)* real;                                                 \
        va_list more;                                                                    \
        va_start(more, flags);                                                           \
        mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE              \
                          ? (mode_t)va_arg(more, int)                                    \
                          : 0;                                                           \
        va_end(more);                                                                    \
        if (no_tmpfile(flags))                                                           \
            return -1;                                                                   \
        if (!real)                                                                       \
            real = (__typeof__(symbol)*)dlsym(RTLD_NEXT, #symbol);                       \
        return real arguments;                                                           \
    }

OPEN_CALL(openat, (int directory, const char* path, int flags, ...), (directory, path, flags, mode))
OPEN_CALL(openat64, (int directory, const char* path, int flags, ...), (directory, path, flags, mode))
OPEN_CALL(open, (const char* path, int flags, ...), (path, flags, mode))
OPEN_CALL(open64, (const char* path, int flags, ...), (path, flags, mode))
