// The DOS path layer on DOS itself: a drive is DOS's own, a path's host
// form is its full DOS form (21h 60h: drive, directories from the root,
// upper case), and DOS looks names up by its own rule, in which case never
// matters.  Nothing here needs a symbolic link's owner, and DOS's
// standard handles are always open.
#include "platform/core/dos_path.h"

#include <cerrno>
#include <cstring>

#include <daycount/platform/system.h>

#include "platform/dos/dos_calls.h"

namespace {

constinit dc_refused_link no_refused_link{};

}  // namespace

dc_path_buffer dos_drive_directory(char letter, int* error)
{
    if (error)
        *error = 0;  // a DOS drive is never relative to a working directory
    dc_path_buffer directory;
    if (dos_drive_exists(letter)) {
        const char root[] = {letter >= 'a' ? static_cast<char>(letter - 'a' + 'A') : letter, ':', '\\', '\0'};
        directory.append(root);
    }
    return directory;
}

char dos_current_drive() { return dos_current_drive_letter(); }

dos_resolved dos_resolve(std::string_view path, dos_lookup)
{
    dos_resolved result;
    char given[dc_path_size];
    if (path.size() >= sizeof given) {
        result.host = dc_path_buffer(path);
        result.error = ENAMETOOLONG;
        return result;
    }
    std::memcpy(given, path.data(), path.size());
    given[path.size()] = '\0';
    // A drive that is not there does not exist, as on Linux (DOS would
    // call it an invalid drive).
    if (path.size() >= 2 && path[1] == ':' && !dos_drive_exists(path[0])) {
        result.host = dc_path_buffer(path);
        result.error = ENOENT;
        return result;
    }
    char full[128];
    // DOS names nothing for an empty path; the current directory stands for
    // it, as a path that starts there.
    if (int error = dos_full_path(given[0] ? given : ".", full)) {
        result.host = dc_path_buffer(path);  // nothing resolved: the path as given
        result.error = error;
        return result;
    }
    result.host = dc_path_buffer(full);
    result.ok = true;
    return result;
}

dc_path_buffer sys_host_path(const char* path)
{
    return path ? dos_resolve(path, dos_lookup::create).host : dc_path_buffer();
}

const dc_refused_link& file_refused_link() { return no_refused_link; }

void sys_open_standard_descriptors() {}
