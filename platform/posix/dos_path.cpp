// The DOS path layer (drive map, current drive, case-insensitive lookup,
// resolution to host paths) and path splitting.
#include "platform/core/dos_path.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <daycount/platform/system.h>

#include "platform/core/letter_case.h"
#include "platform/posix/dos_path.h"

namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool same_name(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && dc_same_ignoring_case(a.data(), b.data(), a.size());
}
bool is_separator(char c) { return c == '\\' || c == '/'; }
bool is_directory(const dc_path_buffer& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool has_drive(std::string_view path) { return path.size() >= 2 && is_letter(path[0]) && path[1] == ':'; }

// False with errno set when there is none (ERANGE: longer than a path;
// ENOENT: removed).
bool working_directory(dc_path_buffer& here)
{
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof buffer))
        return false;
    here = dc_path_buffer(buffer);
    return true;
}

// Whether host directory `directory` holds `path` (or is it).
bool holds(std::string_view directory, std::string_view path)
{
    if (directory == "/")
        return !path.empty() && path[0] == '/';
    return path.size() >= directory.size() && std::memcmp(path.data(), directory.data(), directory.size()) == 0 &&
           (path.size() == directory.size() || path[directory.size()] == '/');
}

// The next component of a DOS path, `rest` moved past it; empty components
// and "." are skipped, ".." is kept.  False when none is left.
bool next_component(std::string_view& rest, std::string_view& component)
{
    for (;;) {
        while (!rest.empty() && is_separator(rest[0]))
            rest.remove_prefix(1);
        if (rest.empty())
            return false;
        size_t end = 0;
        while (end < rest.size() && !is_separator(rest[end]))
            ++end;
        component = {rest.data(), end};
        rest.remove_prefix(end);
        if (component != ".")
            return true;
    }
}

// Keeps the two names that come first in byte order, in that order.
void keep_first_two(char (&first)[2][dc_name_size], int seen, std::string_view name)
{
    auto put = [&](int at) { std::memcpy(first[at], name.data(), name.size() + 1); };
    if (seen == 0 || std::strcmp(name.data(), first[0]) < 0) {
        if (seen > 0)
            std::memcpy(first[1], first[0], sizeof first[0]);
        put(0);
    } else if (seen == 1 || std::strcmp(name.data(), first[1]) < 0) {
        put(1);
    }
}

dc_refused_link refused_link;

// The entry of host directory `path` that stands for `name`, added to
// `path`: the entry of exactly that name, else the one entry that matches
// it ignoring case (none where the directory cannot be listed).  0, else
// an errno value (ENOENT when nothing matches), dc_error_ambiguous_name
// (several match ignoring case, none exactly: the first two in `twins`) or,
// for the way to a file to write, dc_error_foreign_link (the entry matched
// ignoring case is another's symbolic link), with `path` as it was.
int find_entry(dc_path_buffer& path, std::string_view name, dos_lookup lookup, char (&twins)[2][dc_name_size])
{
    const size_t directory_length = path.size();
    struct stat info;
    if (path.join(name).too_long()) {
        path.cut(directory_length);
        return ENAMETOOLONG;
    }
    if (lstat(path.c_str(), &info) == 0)
        return 0;
    path.cut(directory_length);
    if (errno != ENOENT)
        return errno;
    DIR* listing = opendir(path.c_str());
    if (!listing)
        return errno == EACCES ? ENOENT : errno;  // searched, not listed: the name as given only
    char found[2][dc_name_size];
    int matches = 0;
    while (const dirent* entry = readdir(listing)) {
        std::string_view candidate = entry->d_name;
        if (candidate == "." || candidate == ".." || !same_name(candidate, name))
            continue;
        keep_first_two(found, matches, candidate);
        ++matches;
    }
    closedir(listing);
    if (matches == 0)
        return ENOENT;
    if (matches > 1) {
        std::memcpy(twins, found, sizeof found);
        return dc_error_ambiguous_name;
    }
    path.join(found[0]);
    if (lookup == dos_lookup::create && lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) &&
        !dos_trusted_owner(info.st_uid)) {
        dos_note_refused_link(path, info.st_uid);
        path.cut(directory_length);
        return dc_error_foreign_link;
    }
    return 0;
}

}  // namespace

bool dos_trusted_owner(unsigned long owner) { return owner == geteuid() || owner == 0; }

void dos_note_refused_link(const dc_path_buffer& link, unsigned long owner)
{
    dc_refused_link& record = refused_link;
    std::snprintf(record.path, sizeof record.path, "%s", link.c_str());
    record.owner = owner;
    passwd entry;
    passwd* found = nullptr;
    char buffer[1024];
    if (getpwuid_r(static_cast<uid_t>(owner), &entry, buffer, sizeof buffer, &found) == 0 && found &&
        found->pw_name && *found->pw_name)
        std::snprintf(record.owner_name, sizeof record.owner_name, "%s", found->pw_name);
    else
        std::snprintf(record.owner_name, sizeof record.owner_name, "%lu", owner);
}

const dc_refused_link& file_refused_link() { return refused_link; }

dc_path_buffer dos_drive_directory(char letter)
{
    dc_path_buffer directory;
    if (!is_letter(letter))
        return directory;
    char variable[] = "DAYCOUNT_DRIVE_X";
    variable[sizeof variable - 2] = dc_upper(letter);
    const char* value = sys_getenv(variable);
    if (!value || !*value)
        return directory;
    char real[PATH_MAX];
    if (realpath(value, real)) {
        directory.append(real);
        return directory;
    }
    // A directory that is not there (yet): its lookups will fail, but the
    // drive is mapped.
    if (value[0] != '/') {
        if (!working_directory(directory) && errno == ERANGE)
            directory.mark_too_long();
        directory.join(value);
    } else {
        directory.append(value);
    }
    while (directory.size() > 1 && directory.back() == '/')
        directory.cut(directory.size() - 1);
    return directory;
}

namespace {

// The mapped drive whose directory holds `here` (the longest such), or 0.
char drive_holding(const dc_path_buffer& here)
{
    char best = 0;
    size_t best_length = 0;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        dc_path_buffer directory = dos_drive_directory(letter);
        if (!directory.empty() && !directory.too_long() && holds(directory.view(), here.view()) &&
            (best == 0 || directory.size() > best_length)) {
            best = letter;
            best_length = directory.size();
        }
    }
    return best;
}

}  // namespace

char dos_current_drive()
{
    dc_path_buffer here;
    return working_directory(here) ? drive_holding(here) : 0;
}

namespace {

// Where a path starts, its drive (if any) taken off `rest`: the drive's
// directory for a drive, `/` for a host path, else the current drive's;
// then the working directory where a path with no leading separator starts
// in it.  `root_length` is what ".." stops at.  0, or an errno value when
// the path cannot start (an unmapped drive, a working directory longer than
// a path), or dc_error_no_working_directory when it needs the working
// directory and that was removed.
int start_of(std::string_view& rest, dc_path_buffer& at, size_t& root_length)
{
    char drive = 0;
    if (has_drive(rest)) {
        drive = dc_upper(rest[0]);
        rest.remove_prefix(2);
    }
    const bool rooted = !rest.empty() && is_separator(rest[0]);
    const bool host = !drive && rooted && rest[0] == '/';
    // The working directory tells the current drive and where a path
    // without a leading separator starts.
    dc_path_buffer here;
    if (((!drive && !host) || !rooted) && !working_directory(here)) {
        if (errno == ERANGE)
            return ENAMETOOLONG;
        if (errno == ENOENT)
            return dc_error_no_working_directory;
        return errno;
    }
    if (drive) {
        at = dos_drive_directory(drive);
        if (at.too_long())
            return ENAMETOOLONG;
        if (at.empty())
            return ENOENT;
    } else if (host) {
        at = dc_path_buffer("/");
    } else {
        char current = drive_holding(here);
        at = current ? dos_drive_directory(current) : dc_path_buffer("/");
    }
    root_length = at.size();
    if (!rooted && holds(at.view(), here.view()))
        at = here;
    return 0;
}

// The components of `rest` looked up one by one from result.host, ".."
// stopping at `root_length`.  0, or the error of the component that failed,
// with result.host as far as it resolved followed by the rest as given.
int walk(std::string_view rest, size_t root_length, dos_lookup lookup, dos_resolved& result)
{
    dc_path_buffer& at = result.host;
    std::string_view component;
    while (next_component(rest, component)) {
        if (component == "..") {
            if (at.size() > root_length) {
                size_t slash = at.view().rfind('/');
                at.cut(slash > root_length ? slash : root_length);
            }
            continue;
        }
        std::string_view after = rest, ignored;
        const bool last = !next_component(after, ignored);
        int error = find_entry(at, component, lookup, result.twins);
        if (error == ENOENT && lookup == dos_lookup::create && last && is_directory(at)) {
            at.join(component);
            error = at.too_long() ? ENAMETOOLONG : 0;
        }
        if (error) {
            // For messages: the rest as given.
            result.resolved_length = at.size();
            at.join(component);
            while (next_component(rest, component))
                at.join(component);
            return error;
        }
    }
    return at.too_long() ? ENAMETOOLONG : 0;
}

}  // namespace

dos_resolved dos_resolve(std::string_view path, dos_lookup lookup)
{
    dos_resolved result;
    std::string_view rest = path;
    size_t root_length = 0;
    if (int error = start_of(rest, result.host, root_length)) {
        // Nothing resolved: the message path is the path as given.
        result.host = dc_path_buffer(path);
        result.error = error;
        return result;
    }
    result.error = walk(rest, root_length, lookup, result);
    result.ok = result.error == 0;
    return result;
}

dc_path_buffer sys_host_path(const char* path)
{
    return path ? dos_resolve(path, dos_lookup::create).host : dc_path_buffer();
}

void sys_split_path(const char* path, dc_path_parts& parts)
{
    parts = {};
    if (!path)
        return;
    std::string_view rest = path;
    if (has_drive(rest)) {
        parts.drive = {rest.data(), 2};
        rest.remove_prefix(2);
    }
    size_t last_separator = rest.find_last_of("\\/");
    std::string_view file = rest;
    if (last_separator != std::string_view::npos) {
        parts.directory = {rest.data(), last_separator + 1};
        file.remove_prefix(last_separator + 1);
    }
    if (file == "." || file == "..") {
        parts.directory = rest;  // the directory runs on into it
        return;
    }
    size_t dot = file.rfind('.');
    parts.name = {file.data(), dot == std::string_view::npos ? file.size() : dot};
    if (dot != std::string_view::npos)
        parts.extension = {file.data() + dot, file.size() - dot};
}
