// File search: sys_find_first / sys_find_next over a directory that the DOS
// path layer resolves, with DOS wildcards matched ignoring case.
#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

#include "platform/dos_path.h"
#include "platform/system.h"

namespace {

// Lists the entries of one directory that match a wildcard, one per call. sys_find_first splits
// the pattern, resolves its directory part and leaves the search in the find_result; sys_find_next
// then scans for the next name, using the name last returned as its position. Callers must
// therefore leave the result's fields alone between calls. An empty directory field marks a search
// that has ended or never began.
constexpr size_t longest_name = sizeof(find_result::name) - 1;

// `?` one character, `*` any run; other characters equal ignoring case.
bool name_matches(std::string_view pattern, std::string_view name)
{
    // On a mismatch the latest star takes one more character and matching resumes after it. For
    // *ab against aab, the star first takes nothing, fails at the second a, then takes one a and
    // matches ab.
    size_t p = 0, n = 0;
    size_t star = std::string_view::npos, star_name = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_name = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || dos_upper(pattern[p]) == dos_upper(name[n]))) {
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

bool wanted(const dc_path_buffer& path, int attributes)
{
    // stat follows symbolic links, so a link counts as what it points to and a dangling one is
    // skipped.
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return false;
    if (S_ISREG(info.st_mode))
        return true;
    return S_ISDIR(info.st_mode) && (attributes & dc_find_directory);
}

}  // namespace

int sys_find_first(const char* pattern, find_result& result, int attributes)
{
    // The empty name sorts before every entry, so the first scan starts at the beginning.
    result.name[0] = '\0';
    result.directory = dc_path_buffer();
    if (!pattern)
        return -1;
    std::string_view whole = pattern;
    bool drive = whole.size() >= 2 && whole[1] == ':' && dos_upper(whole[0]) >= 'A' && dos_upper(whole[0]) <= 'Z';
    size_t after_drive = drive ? 2 : 0;
    size_t separator = whole.find_last_of("\\/");
    // C:\docs\*.txt has its last separator at 7, so the name starts at 8; C:*.txt has none, so it
    // starts at 2, after the drive.
    size_t name_start = (separator == std::string_view::npos || separator < after_drive) ? after_drive : separator + 1;
    std::string_view name_pattern(whole.data() + name_start, whole.size() - name_start);
    if (name_pattern.empty())
        return -1;
    dos_resolved directory = dos_resolve({whole.data(), name_start}, dos_lookup::existing);
    result.pattern = dc_path_buffer(name_pattern);
    if (!directory.ok || result.pattern.too_long())
        return -1;
    result.directory = directory.host;
    result.attributes = attributes;
    return sys_find_next(result);
}

// The directory is read again each time for the first match in byte order
// after the one last returned: the search keeps no list of names.
int sys_find_next(find_result& result)
{
    if (result.directory.empty())
        return -1;
    DIR* listing = opendir(result.directory.c_str());
    // A view into the result, so result.name must stay unchanged until the scan is over.
    const std::string_view last = result.name;
    char best[sizeof result.name];
    std::string_view found;
    dc_path_buffer path;
    while (listing) {
        const dirent* entry = readdir(listing);
        if (!entry)
            break;
        std::string_view name = entry->d_name;
        // The text tests come first, so that only a name that would improve on the best so far
        // costs a stat.
        if (name.size() > longest_name || name <= last || (!found.empty() && name >= found) || name == "." ||
            name == ".." || !name_matches(result.pattern.view(), name))
            continue;
        path = result.directory;
        if (!path.join(name).too_long() && wanted(path, result.attributes)) {
            // Copied because a later readdir may overwrite the entry.
            std::memcpy(best, name.data(), name.size());
            found = {best, name.size()};
        }
    }
    if (listing)
        closedir(listing);
    if (found.empty()) {
        // Ends the search: further calls fail at once rather than scan again.
        result.directory = dc_path_buffer();
        return -1;
    }
    std::memcpy(result.name, found.data(), found.size());
    result.name[found.size()] = '\0';
    return 0;
}
