// File search on DOS: 21h 4Eh and 4Fh list the pattern's directory through
// the back end's own DTA, and the wildcard rule that every back end shares
// (platform/core/wildcard.h) picks the matches, since DOS's own rule takes
// more (its `?` also matches nothing at a name's end).  The directory is
// listed once, whatever the pattern, so DOS's rule never decides.
#include <cerrno>
#include <cstring>

#include <daycount/platform/system.h>

#include "platform/core/dos_path.h"
#include "platform/core/file_services.h"
#include "platform/core/wildcard.h"
#include "platform/dos/dos_calls.h"

namespace {

// What 4Eh and 4Fh fill in: DOS's own state for the next call, then the
// entry found.
struct [[gnu::packed]] search_record {
    uint8_t reserved[21];
    uint8_t attributes;
    uint16_t time, date;
    uint32_t size;
    char name[13];  // 8.3, upper case, NUL-terminated
};
static_assert(sizeof(search_record) == 43);

search_record record;

bool wanted(const search_record& entry, int attributes)
{
    if (entry.attributes & dos_attribute_volume)
        return false;
    if (entry.attributes & dos_attribute_directory)
        return (attributes & dc_find_directory) && std::strcmp(entry.name, ".") != 0 &&
               std::strcmp(entry.name, "..") != 0;
    return true;
}

}  // namespace

int sys_find_each(const char* pattern, int attributes, dc_find_visit visit, void* context,
                  dc_path_buffer* directory)
{
    dos_resolved resolved;
    std::string_view name_pattern;
    if (!dc_find_start(pattern, directory, resolved, name_pattern))
        return -1;
    dc_path_buffer every(resolved.host.view());
    if (every.back() != '\\')
        every.append("\\");
    if (every.append("*.*").too_long()) {
        errno = ENAMETOOLONG;
        return -1;
    }
    dos_set_dta(&record);
    const uint8_t listed = dos_attribute_read_only | dos_attribute_hidden | dos_attribute_system |
                           ((attributes & dc_find_directory) ? dos_attribute_directory : 0);
    int error = dos_find_first(every.c_str(), listed);
    // A directory with nothing in it lists no entry: DOS says "no more
    // files" (ENOENT) for it as for a missing one, and means "path not
    // found" only for the latter.
    if (error == ENOENT) {
        uint8_t kind = 0;
        bool exists = resolved.host.size() == 3 ||
                      (dos_attributes(resolved.host.c_str(), kind) == 0 && (kind & dos_attribute_directory));
        if (exists)
            return 0;
        errno = ENOENT;
        return -1;
    }
    if (error) {
        errno = error;
        return -1;
    }
    do {
        std::string_view name(record.name, std::strlen(record.name));
        if (!wanted(record, attributes) || !dc_name_matches(name_pattern, name))
            continue;
        if (!visit(context, record.name, name.size()))
            break;
    } while (dos_find_next() == 0);
    errno = 0;
    return 0;
}
