// File search over a directory that the DOS path layer resolves, by the
// wildcard rule (platform/core/wildcard.h).  Every search reads its
// directory once, whatever it matches: sys_find_each hands each match to
// its caller as the directory gives it (platform/core/find.cpp keeps them
// for sys_find_first).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <daycount/platform/system.h>

#include "platform/core/dos_path.h"
#include "platform/core/file_services.h"
#include "platform/core/wildcard.h"

namespace {

constexpr size_t longest_name = sizeof(find_result::name) - 1;

// Whether the entry is of a kind the search takes.  The entry's own type
// answers for most; a link (followed) or an unknown type is asked of the
// directory itself.
bool wanted(DIR* listing, const dirent& entry, int attributes)
{
    unsigned char type = entry.d_type;
    if (type == DT_LNK || type == DT_UNKNOWN) {
        struct stat info;
        if (fstatat(dirfd(listing), entry.d_name, &info, 0) != 0)
            return false;
        type = S_ISREG(info.st_mode) ? DT_REG : S_ISDIR(info.st_mode) ? DT_DIR : DT_UNKNOWN;
    }
    return type == DT_REG || (type == DT_DIR && (attributes & dc_find_directory));
}

}  // namespace

int sys_find_each(const char* pattern, int attributes, dc_find_visit visit, void* context,
                  dc_path_buffer* directory)
{
    dos_resolved resolved;
    std::string_view name_pattern;
    if (!dc_find_start(pattern, directory, resolved, name_pattern))
        return -1;
    DIR* listing = opendir(resolved.host.c_str());
    if (!listing)
        return -1;
    // A name is returned only when its host path fits in a path.
    const size_t used = resolved.host.size() + (resolved.host.back() == '/' ? 0 : 1);
    const size_t room = used < PATH_MAX - 1 ? PATH_MAX - 1 - used : 0;
    const size_t longest = room < longest_name ? room : longest_name;
    int error = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(listing);
        if (!entry) {
            error = errno;  // 0 at the listing's end
            break;
        }
        size_t length = std::strlen(entry->d_name);
        std::string_view name(entry->d_name, length);
        if (length > longest || name == "." || name == ".." || !dc_name_matches(name_pattern, name) ||
            !wanted(listing, *entry, attributes))
            continue;
        if (!visit(context, entry->d_name, length))
            break;
    }
    closedir(listing);
    errno = error;
    return error ? -1 : 0;
}
