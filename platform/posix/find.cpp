// File search over a directory that the DOS path layer resolves, with DOS
// wildcards matched ignoring case.  Every search reads its directory once,
// whatever it matches: sys_find_each hands each match to its caller as the
// directory gives it, and sys_find_first keeps the matches, sorted, for
// sys_find_next to step through.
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
#include "platform/core/letter_case.h"

namespace {

constexpr size_t longest_name = sizeof(find_result::name) - 1;

// `?` one character, `*` any run; other characters equal ignoring case.
bool name_matches(std::string_view pattern, std::string_view name)
{
    size_t p = 0, n = 0;
    size_t star = std::string_view::npos, star_name = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_name = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || dc_upper(pattern[p]) == dc_upper(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++star_name;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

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

// The matches of a search so far, as sys_find_first collects them.
struct collected {
    find_result::match* names = nullptr;
    size_t count = 0, capacity = 0;
    bool out_of_memory = false;
};

bool collect(void* context, const char* name, size_t length)
{
    auto& into = *static_cast<collected*>(context);
    if (into.count == into.capacity) {
        size_t capacity = into.capacity ? into.capacity * 2 : 16;
        void* grown = capacity <= UINT32_MAX / sizeof *into.names
                          ? mem_alloc_far(static_cast<uint32_t>(capacity * sizeof *into.names))
                          : nullptr;
        if (!grown) {
            into.out_of_memory = true;
            return false;
        }
        if (into.count)
            std::memcpy(grown, into.names, into.count * sizeof *into.names);
        mem_free(into.names);
        into.names = static_cast<find_result::match*>(grown);
        into.capacity = capacity;
    }
    std::memcpy(into.names[into.count], name, length + 1);
    ++into.count;
    return true;
}

int by_bytes(const void* a, const void* b)
{
    return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

}  // namespace

int sys_find_each(const char* pattern, int attributes, dc_find_visit visit, void* context,
                  dc_path_buffer* directory)
{
    if (directory)
        *directory = dc_path_buffer();
    errno = ENOENT;
    if (!pattern)
        return -1;
    std::string_view whole = pattern;
    bool drive = whole.size() >= 2 && whole[1] == ':' && dc_upper(whole[0]) >= 'A' && dc_upper(whole[0]) <= 'Z';
    size_t after_drive = drive ? 2 : 0;
    size_t separator = whole.find_last_of("\\/");
    size_t name_start = (separator == std::string_view::npos || separator < after_drive) ? after_drive : separator + 1;
    std::string_view name_pattern(whole.data() + name_start, whole.size() - name_start);
    if (name_pattern.empty())
        return -1;
    dos_resolved resolved = dos_resolve({whole.data(), name_start}, dos_lookup::existing);
    if (directory)
        *directory = resolved.host;
    if (!resolved.ok) {
        errno = resolved.error;
        return -1;
    }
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
        if (length > longest || name == "." || name == ".." || !name_matches(name_pattern, name) ||
            !wanted(listing, *entry, attributes))
            continue;
        if (!visit(context, entry->d_name, length))
            break;
    }
    closedir(listing);
    errno = error;
    return error ? -1 : 0;
}

find_result::~find_result() { sys_find_close(*this); }

void sys_find_close(find_result& result)
{
    mem_free(result.matches);
    result.matches = nullptr;
    result.match_count = 0;
    result.next_match = 0;
}

int sys_find_first(const char* pattern, find_result& result, int attributes)
{
    sys_find_close(result);
    result.name[0] = '\0';
    collected found;
    // Matches that could not all be kept are a failure, not "nothing found":
    // the caller tells the two apart by errno.
    int error = sys_find_each(pattern, attributes, collect, &found, nullptr) != 0 ? errno
                : found.out_of_memory                                           ? ENOMEM
                : found.count == 0                                              ? ENOENT
                                                                                : 0;
    if (error) {
        mem_free(found.names);
        errno = error;
        return -1;
    }
    std::qsort(found.names, found.count, sizeof *found.names, by_bytes);
    result.matches = found.names;
    result.match_count = found.count;
    return sys_find_next(result);
}

int sys_find_next(find_result& result)
{
    if (result.next_match >= result.match_count) {
        sys_find_close(result);
        return -1;
    }
    std::memcpy(result.name, result.matches[result.next_match++], sizeof result.name);
    return 0;
}
