/* Preloaded into a run of the real binary to count its directory reads:
 * every opendir/fdopendir and every entry readdir hands back.  At exit the
 * counts go to the file DIR_READS_FILE names, as "OPENS ENTRIES\n". */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

static unsigned long opens, entries;

DIR* opendir(const char* name)
{
    static DIR* (*real)(const char*);
    if (!real)
        real = (DIR * (*)(const char*)) dlsym(RTLD_NEXT, "opendir");
    ++opens;
    return real(name);
}

DIR* fdopendir(int fd)
{
    static DIR* (*real)(int);
    if (!real)
        real = (DIR * (*)(int)) dlsym(RTLD_NEXT, "fdopendir");
    ++opens;
    return real(fd);
}

struct dirent* readdir(DIR* listing)
{
    static struct dirent* (*real)(DIR*);
    if (!real)
        real = (struct dirent * (*)(DIR*)) dlsym(RTLD_NEXT, "readdir");
    struct dirent* entry = real(listing);
    if (entry)
        ++entries;
    return entry;
}

struct dirent64* readdir64(DIR* listing)
{
    static struct dirent64* (*real)(DIR*);
    if (!real)
        real = (struct dirent64 * (*)(DIR*)) dlsym(RTLD_NEXT, "readdir64");
    struct dirent64* entry = real(listing);
    if (entry)
        ++entries;
    return entry;
}

__attribute__((destructor)) static void report(void)
{
    const char* path = getenv("DIR_READS_FILE");
    FILE* out = path ? fopen(path, "w") : NULL;
    if (!out)
        return;
    fprintf(out, "%lu %lu\n", opens, entries);
    fclose(out);
}
