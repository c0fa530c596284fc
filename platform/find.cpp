// File search: sys_find_first / sys_find_next over a directory that the DOS
// path layer resolves, with DOS wildcards matched ignoring case.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "platform/dos_path.h"
#include "platform/system.h"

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

bool wanted(const std::string& path, int attributes)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return false;
    if (S_ISREG(info.st_mode))
        return true;
    return S_ISDIR(info.st_mode) && (attributes & find_directory);
}

}  // namespace

int sys_find_first(const char* pattern, find_result& result, int attributes)
{
    result.name[0] = '\0';
    result.matches.clear();
    result.next = 0;
    if (!pattern)
        return -1;
    std::string_view whole = pattern;
    bool drive = whole.size() >= 2 && whole[1] == ':' && dos_upper(whole[0]) >= 'A' && dos_upper(whole[0]) <= 'Z';
    size_t after_drive = drive ? 2 : 0;
    size_t separator = whole.find_last_of("\\/");
    size_t name_start = (separator == std::string_view::npos || separator < after_drive) ? after_drive : separator + 1;
    std::string_view name_pattern = whole.substr(name_start);
    if (name_pattern.empty())
        return -1;
    dos_resolved directory = dos_resolve(whole.substr(0, name_start), dos_lookup::existing);
    if (!directory.ok)
        return -1;
    DIR* listing = opendir(directory.host.c_str());
    if (!listing)
        return -1;
    while (const dirent* entry = readdir(listing)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == ".." || name.size() > longest_name || !name_matches(name_pattern, name))
            continue;
        std::string path = directory.host;
        if (path.back() != '/')
            path += '/';
        path += name;
        if (wanted(path, attributes))
            result.matches.emplace_back(name);
    }
    closedir(listing);
    std::sort(result.matches.begin(), result.matches.end());
    return sys_find_next(result);
}

int sys_find_next(find_result& result)
{
    if (result.next >= result.matches.size())
        return -1;
    const std::string& match = result.matches[result.next++];
    std::memcpy(result.name, match.c_str(), match.size() + 1);
    return 0;
}
