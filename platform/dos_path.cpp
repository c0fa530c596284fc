// The DOS path layer (drive map, current drive, case-insensitive lookup,
// resolution to host paths) and path splitting.
#include "platform/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/system.h"

namespace {

// Turns DOS-style paths into host paths in two stages: dos_parse cuts the text into a drive, flags
// and components without touching the disk, then dos_resolve picks a root directory and walks the
// components below it, matching each name through dos_find_entry. Drives are looked up in the
// environment on each call and the working directory is asked for again, so no state is kept
// between calls. Lookup failures travel back as errno values. sys_split_path works on the text
// alone.
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_separator(char c) { return c == '\\' || c == '/'; }
bool is_directory(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool has_drive(std::string_view path) { return path.size() >= 2 && is_letter(path[0]) && path[1] == ':'; }

std::string join(const std::string& directory, std::string_view name)
{
    std::string path = directory;
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    return path;
}

std::string join(const std::string& root, const std::vector<std::string>& below)
{
    std::string path = root;
    for (const auto& each : below)
        path = join(path, each);
    return path;
}

std::string working_directory()
{
    // PATH_MAX is only a first guess: the buffer doubles while getcwd reports ERANGE. Any other
    // failure gives an empty string, which no drive's directory holds.
    std::string buffer(PATH_MAX, '\0');
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
}

// Whether host directory `directory` holds `path` (or is it).
bool holds(const std::string& directory, const std::string& path)
{
    // The root ends in its own slash, so the boundary test below would fail for it.
    if (directory == "/")
        return !path.empty() && path[0] == '/';
    // The character after the prefix must be a slash or the end: /mnt/c holds /mnt/c/x but not
    // /mnt/cd.
    return path.compare(0, directory.size(), directory) == 0 &&
           (path.size() == directory.size() || path[directory.size()] == '/');
}

// The components of `path` below `directory`, which holds it.
std::vector<std::string> components_below(const std::string& directory, const std::string& path)
{
    std::vector<std::string> below;
    // `at` stays on the slash before the next component. For /mnt/c and /mnt/c/x/y it goes 6, 8,
    // 10 and yields x, then y. The root starts at 0 because its slash is also the first separator.
    size_t at = directory == "/" ? 0 : directory.size();
    while (at < path.size()) {
        size_t end = path.find('/', at + 1);
        if (end == std::string::npos)
            end = path.size();
        if (end > at + 1)
            below.push_back(path.substr(at + 1, end - at - 1));
        at = end;
    }
    return below;
}

}  // namespace

bool dos_same_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (dos_upper(a[i]) != dos_upper(b[i]))
            return false;
    return true;
}

// Purely textual: C:\a\.\b gives drive C, rooted, components a and b. Empty components and "." are
// dropped, so doubled or trailing separators change nothing; ".." is kept for dos_resolve, which
// knows where to stop.
dos_path_form dos_parse(std::string_view path)
{
    dos_path_form form;
    if (has_drive(path)) {
        form.drive = dos_upper(path[0]);
        path.remove_prefix(2);
    }
    if (!path.empty() && is_separator(path[0])) {
        form.rooted = true;
        // Only a leading forward slash without a drive means the host's own root; \x and C:/x stay
        // on a drive.
        form.host = form.drive == 0 && path[0] == '/';
    }
    size_t at = 0;
    while (at <= path.size()) {
        size_t end = at;
        while (end < path.size() && !is_separator(path[end]))
            ++end;
        std::string_view component = path.substr(at, end - at);
        if (!component.empty() && component != ".")
            form.components.emplace_back(component);
        at = end + 1;
    }
    return form;
}

std::string dos_drive_directory(char letter)
{
    if (!is_letter(letter))
        return {};
    char variable[] = "DAYCOUNT_DRIVE_X";
    // The array's size counts the terminating NUL, so the X is at size - 2.
    variable[sizeof variable - 2] = dos_upper(letter);
    const char* value = sys_getenv(variable);
    if (!value || !*value)
        return {};
    // The real path has its symbolic links resolved, as getcwd's answer has, so that holds can
    // compare the two as text.
    if (char* real = realpath(value, nullptr)) {
        std::string directory = real;
        std::free(real);
        return directory;
    }
    // A directory that is not there (yet): its lookups will fail, but the
    // drive is mapped.
    std::string directory = value;
    if (directory[0] != '/')
        directory = join(working_directory(), directory);
    // holds and components_below expect no trailing slash, except for the root itself.
    while (directory.size() > 1 && directory.back() == '/')
        directory.pop_back();
    return directory;
}

char dos_current_drive()
{
    std::string here = working_directory();
    char best = 0;
    size_t best_length = 0;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        std::string directory = dos_drive_directory(letter);
        // Drives may nest, and the deepest one wins: with C on /home and D on /home/work,
        // /home/work/x is on D. Two letters for one directory give the earlier letter. The result
        // is 0 when no drive holds the working directory.
        if (!directory.empty() && holds(directory, here) && (best == 0 || directory.size() > best_length)) {
            best = letter;
            best_length = directory.size();
        }
    }
    return best;
}

int dos_find_entry(const std::string& directory, std::string_view name, std::string& found)
{
    struct stat info;
    // An exact spelling wins without reading the directory. lstat lets a symbolic link count as an
    // entry even when its target is missing.
    if (lstat(join(directory, name).c_str(), &info) == 0) {
        found = name;
        return 0;
    }
    if (errno != ENOENT)
        return errno;
    DIR* listing = opendir(directory.c_str());
    if (!listing)
        return errno;
    bool any = false;
    while (const dirent* entry = readdir(listing)) {
        std::string_view candidate = entry->d_name;
        if (candidate == "." || candidate == "..")
            continue;
        // readdir promises no order, so the first match in byte order is taken to keep the answer
        // stable: readme finds README before Readme. `any` keeps the caller's old `found` out of
        // the comparison.
        if (dos_same_ignoring_case(candidate, name) && (!any || candidate < found)) {
            found = candidate;
            any = true;
        }
    }
    closedir(listing);
    return any ? 0 : ENOENT;
}

dos_resolved dos_resolve(std::string_view path, dos_lookup lookup)
{
    dos_path_form form = dos_parse(path);
    dos_resolved result;
    std::string root;  // what ".." stops at
    std::vector<std::string> below;
    bool from_working_directory = !form.rooted;
    if (form.drive) {
        root = dos_drive_directory(form.drive);
        if (root.empty()) {
            result.error = ENOENT;
            result.host = path;
            return result;
        }
    } else if (form.host) {
        root = "/";
    } else {
        char drive = dos_current_drive();
        root = drive ? dos_drive_directory(drive) : "/";
    }
    if (from_working_directory) {
        std::string here = working_directory();
        // C:x starts from the working directory if that lies on C, otherwise from the drive's
        // root.
        if (holds(root, here))
            below = components_below(root, here);
    }

    for (size_t i = 0; i < form.components.size(); ++i) {
        const std::string& component = form.components[i];
        // ".." drops the last name found and stops at the root, so a path cannot climb out of its
        // drive this way. The names before it have already been looked up and must exist.
        if (component == "..") {
            if (!below.empty())
                below.pop_back();
            continue;
        }
        std::string directory = join(root, below);
        std::string found;
        int error = dos_find_entry(directory, component, found);
        // Only the last component may be missing, and only in a directory that exists; it then
        // keeps the caller's spelling.
        if (error == ENOENT && lookup == dos_lookup::create && i + 1 == form.components.size() &&
            is_directory(directory)) {
            found = component;
            error = 0;
        }
        if (error) {
            result.error = error;
            result.host = directory;
            // The unresolved rest is appended as typed, so sys_host_path still has a full path to
            // give after a failure.
            for (size_t rest = i; rest < form.components.size(); ++rest)
                result.host = join(result.host, form.components[rest]);
            return result;
        }
        below.push_back(found);
    }
    result.ok = true;
    result.host = join(root, below);
    return result;
}

std::string sys_host_path(const char* path)
{
    return path ? dos_resolve(path, dos_lookup::create).host : std::string();
}

// C:\dir\a.tar.gz splits into C:, \dir\, a.tar and .gz: the directory keeps its last separator and
// the extension its dot, so the four parts joined give the path back.
void sys_split_path(const char* path, path_parts& parts)
{
    parts = {};
    if (!path)
        return;
    std::string_view rest = path;
    if (has_drive(rest)) {
        parts.drive = rest.substr(0, 2);
        rest.remove_prefix(2);
    }
    size_t last_separator = rest.find_last_of("\\/");
    std::string_view file = rest;
    if (last_separator != std::string_view::npos) {
        parts.directory = rest.substr(0, last_separator + 1);
        file = rest.substr(last_separator + 1);
    }
    // These name directories; splitting at the dot would make an extension of them.
    if (file == "." || file == "..") {
        parts.directory += file;
        return;
    }
    size_t dot = file.rfind('.');
    parts.name = file.substr(0, dot);
    if (dot != std::string_view::npos)
        parts.extension = file.substr(dot);
}
