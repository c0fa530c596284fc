// The DOS path layer on Linux: the drive map, the current drive, the
// case-insensitive lookup, the resolution to host paths and the way to a
// file to write walked by descriptors.
#include "platform/core/dos_path.h"

#include <dirent.h>
#include <fcntl.h>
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
#include "platform/core/split_path.h"
#include "platform/posix/dos_path.h"

namespace {

bool same_name(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && dc_same_ignoring_case(a.data(), b.data(), a.size());
}
bool is_separator(char c) { return c == '\\' || c == '/'; }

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

// The one entry of `listing` that matches `name` ignoring case, into
// `found`: 0, ENOENT when none does, or dc_error_ambiguous_name when
// several do (the first two in byte order in `twins`).
int match_ignoring_case(DIR* listing, std::string_view name, char (&found)[dc_name_size],
                        char (&twins)[2][dc_name_size])
{
    char first[2][dc_name_size];
    int matches = 0;
    while (const dirent* entry = readdir(listing)) {
        std::string_view candidate = entry->d_name;
        if (candidate == "." || candidate == ".." || !same_name(candidate, name))
            continue;
        keep_first_two(first, matches, candidate);
        ++matches;
    }
    if (matches == 0)
        return ENOENT;
    if (matches > 1) {
        std::memcpy(twins, first, sizeof first);
        return dc_error_ambiguous_name;
    }
    std::memcpy(found, first[0], sizeof found);
    return 0;
}

// The entry of host directory `path` that stands for `name`, added to
// `path`: the entry of exactly that name, else the one entry that matches
// it ignoring case (none where the directory cannot be listed).  0, else
// an errno value (ENOENT when nothing matches) or dc_error_ambiguous_name
// (several match ignoring case, none exactly: the first two in `twins`),
// with `path` as it was.
int find_entry(dc_path_buffer& path, std::string_view name, char (&twins)[2][dc_name_size])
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
    char found[dc_name_size];
    int error = match_ignoring_case(listing, name, found, twins);
    closedir(listing);
    if (!error)
        path.join(found);
    return error;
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

int dos_read_link(int link, char (&target)[PATH_MAX])
{
    ssize_t length = readlinkat(link, "", target, sizeof target);
    if (length < 0)
        return errno;
    if (static_cast<size_t>(length) == sizeof target)
        return ENAMETOOLONG;
    target[length] = '\0';
    return 0;
}

dc_path_buffer dos_drive_directory(char letter, int* error)
{
    if (error)
        *error = 0;
    dc_path_buffer directory;
    if (!dc_is_letter(letter))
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
    // drive is mapped.  One relative to a working directory that was
    // removed is nowhere, never taken from the host root.
    if (value[0] != '/') {
        if (!working_directory(directory)) {
            if (errno != ERANGE) {
                if (error)
                    *error = errno == ENOENT ? dc_error_no_working_directory : errno;
                return dc_path_buffer();
            }
            directory.mark_too_long();
        }
        directory.join(value);
    } else {
        directory.append(value);
    }
    while (directory.size() > 1 && directory.back() == '/')
        directory.cut(directory.size() - 1);
    return directory;
}

namespace {

// The mapped drive whose directory holds `here` (the longest such), that
// directory into `directory`; or 0.
char drive_holding(const dc_path_buffer& here, dc_path_buffer& directory)
{
    char best = 0;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        dc_path_buffer candidate = dos_drive_directory(letter);
        if (!candidate.empty() && !candidate.too_long() && holds(candidate.view(), here.view()) &&
            (best == 0 || candidate.size() > directory.size())) {
            best = letter;
            directory = candidate;
        }
    }
    return best;
}

}  // namespace

char dos_current_drive()
{
    dc_path_buffer here, directory;
    return working_directory(here) ? drive_holding(here, directory) : 0;
}

namespace {

// Where a path starts, its drive (if any) taken off `rest`: the drive's
// directory for a drive, `/` for a host path, else the current drive's;
// then the working directory where a path with no leading separator starts
// in it.  `root_length` is what ".." stops at.  0, or an errno value when
// the path cannot start (an unmapped drive, a working directory longer than
// a path), or dc_error_no_working_directory when it needs the working
// directory and that was removed (a drive mapped relative to it included).
int start_of(std::string_view& rest, dc_path_buffer& at, size_t& root_length)
{
    char drive = 0;
    if (dc_has_drive(rest)) {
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
        int error = 0;
        at = dos_drive_directory(drive, &error);
        if (error)
            return error;
        if (at.too_long())
            return ENAMETOOLONG;
        if (at.empty())
            return ENOENT;
    } else if (host) {
        at = dc_path_buffer("/");
    } else if (!drive_holding(here, at)) {
        at = dc_path_buffer("/");  // no current drive: the host root
    }
    root_length = at.size();
    if (!rooted && holds(at.view(), here.view()))
        at = here;
    return 0;
}

// The start of a lookup into result.host and `root_length`, the drive
// taken off `rest`; false when the path cannot start, with result.error set
// and the path as given for the message path (nothing resolved).
bool started(std::string_view path, std::string_view& rest, size_t& root_length, dos_resolved& result)
{
    rest = path;
    if (int error = start_of(rest, result.host, root_length)) {
        result.host = dc_path_buffer(path);
        result.error = error;
        return false;
    }
    return true;
}

// `..`: the host path without its last component, never shorter than
// `root_length`.
void climb(dc_path_buffer& at, size_t root_length)
{
    if (at.size() > root_length) {
        size_t slash = at.view().rfind('/');
        at.cut(slash > root_length ? slash : root_length);
    }
}

// A walk that failed at `component`: result.host, as far as it resolved,
// followed by the component and the rest as given (for messages).  Returns
// `error`.
int failed_at(dos_resolved& result, std::string_view component, std::string_view rest, int error)
{
    dc_path_buffer& at = result.host;
    result.resolved_length = at.size();
    at.join(component);
    while (next_component(rest, component))
        at.join(component);
    return error;
}

// The lookup of existing files: the components of `rest` looked up one by
// one from result.host by their host paths, ".." stopping at
// `root_length`.  0, or the error of the component that failed.
int walk(std::string_view rest, size_t root_length, dos_resolved& result)
{
    dc_path_buffer& at = result.host;
    std::string_view component;
    while (next_component(rest, component)) {
        if (component == "..") {
            climb(at, root_length);
            continue;
        }
        if (int error = find_entry(at, component, result.twins))
            return failed_at(result, component, rest, error);
    }
    return at.too_long() ? ENAMETOOLONG : 0;
}

// ---- the way to a file to write -------------------------------------------
//
// Walked by descriptors: each directory on the way is held open and the
// next part is looked up in it, so that what a part is checked on is what
// the walk goes on from, and the file is made in the last directory held.
// Nothing is checked by its name and then opened by that name again.  A
// part named exactly is the kernel's to follow; one that only the case rule
// found is opened without following it and, when it is a symbolic link,
// followed only when the user or root owns it, its owner and target read
// from the link held.  `..` climbs the host path as written, as the lookup
// of existing files does: the walk goes again from the root to the
// directory above.

struct held_walk {
    held_walk(dc_path_buffer& host_path, size_t root) : host(host_path), root_length(root) {}
    held_walk(const held_walk&) = delete;
    held_walk& operator=(const held_walk&) = delete;
    ~held_walk()
    {
        if (at >= 0)
            close(at);
        if (root >= 0)
            close(root);
    }

    dc_path_buffer& host;  // the host path of `at`
    size_t root_length;    // of `host`: the directory that ".." stops at
    int root = -1;         // that directory, held
    int at = -1;           // the directory reached
    // By the offset in `host` where a part begins: whether the case rule
    // found it, so that a walk again opens it as such.
    bool found_by_case[dc_path_size] = {};
};

// Part `name` of the held directory `in`, opened to walk on from, into
// `out`.  Named exactly: as the kernel follows it.  Found by the case rule:
// the entry itself when it is a directory; when it is a symbolic link, its
// target, only when the user or root owns the link (else
// dc_error_foreign_link, the link noted by its host path `path`).  0, else
// an errno value.
int open_part(int in, const char* name, bool found_by_case, std::string_view path, int& out)
{
    out = -1;
    if (!found_by_case) {
        out = openat(in, name, O_PATH | O_DIRECTORY | O_CLOEXEC);
        return out < 0 ? errno : 0;
    }
    int held = openat(in, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (held < 0)
        return errno;
    struct stat info;
    char target[PATH_MAX];
    int error = 0;
    if (fstat(held, &info) != 0) {
        error = errno;
    } else if (S_ISDIR(info.st_mode)) {
        out = held;
        return 0;
    } else if (!S_ISLNK(info.st_mode)) {
        error = ENOTDIR;
    } else if (!dos_trusted_owner(info.st_uid)) {
        dos_note_refused_link(dc_path_buffer(path), info.st_uid);
        error = dc_error_foreign_link;
    } else {
        error = dos_read_link(held, target);
    }
    close(held);
    if (error)
        return error;
    // The target is the link owner's choice: the kernel's to walk.
    out = openat(in, target, O_PATH | O_DIRECTORY | O_CLOEXEC);
    return out < 0 ? errno : 0;
}

// The entry of the held directory `in` that stands for part `name`, into
// `entry`: that of exactly the name, else the one entry that matches it
// ignoring case (then `found_by_case`; none where the directory cannot be
// listed).  0, else as find_entry.
int find_held_entry(int in, std::string_view name, char (&entry)[dc_name_size], bool& found_by_case,
                    char (&twins)[2][dc_name_size])
{
    found_by_case = false;
    if (name.size() >= sizeof entry)
        return ENAMETOOLONG;
    std::memcpy(entry, name.data(), name.size());
    entry[name.size()] = '\0';
    struct stat info;
    if (fstatat(in, entry, &info, AT_SYMLINK_NOFOLLOW) == 0)
        return 0;
    if (errno != ENOENT)
        return errno;
    int listing_fd = openat(in, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing_fd < 0)
        return errno == EACCES ? ENOENT : errno;  // searched, not listed: the name as given only
    DIR* listing = fdopendir(listing_fd);
    if (!listing) {
        int error = errno;
        close(listing_fd);
        return error;
    }
    char found[dc_name_size];
    int error = match_ignoring_case(listing, name, found, twins);
    closedir(listing);
    if (!error) {
        std::memcpy(entry, found, sizeof entry);
        found_by_case = true;
    }
    return error;
}

// Walks from the held root to walk.host again, each part opened as it was
// found: where ".." lands.  0, else an errno value.
int walk_again(held_walk& walk)
{
    if (walk.at >= 0)
        close(walk.at);
    walk.at = openat(walk.root, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (walk.at < 0)
        return errno;
    std::string_view host = walk.host.view();
    size_t start = walk.root_length;
    while (start < host.size()) {
        if (host[start] == '/') {
            ++start;
            continue;
        }
        size_t end = host.find('/', start);
        if (end == std::string_view::npos)
            end = host.size();
        char name[dc_name_size];
        if (end - start >= sizeof name)
            return ENAMETOOLONG;
        std::memcpy(name, host.data() + start, end - start);
        name[end - start] = '\0';
        int next;
        int error = open_part(walk.at, name, walk.found_by_case[start], {host.data(), end}, next);
        close(walk.at);
        walk.at = next;
        if (error)
            return error;
        start = end;
    }
    return 0;
}

// The components of `rest` walked from result.host's root, held, to the
// directory that holds the last one; that one is only looked up (the file
// may be new, and then it keeps the name as given).  `named`: the path ends
// in such a component, not in ".." nor at its start.  0, or the error of
// the component that failed.
int walk_held(std::string_view rest, held_walk& walk, dos_resolved& result, bool& named)
{
    dc_path_buffer& at = result.host;
    named = false;
    const dc_path_buffer root(std::string_view(at.c_str(), walk.root_length));
    walk.root = open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    std::string_view component;
    if (int error = walk.root < 0 ? errno : walk_again(walk)) {
        // Not even the start: the rest as given after it.
        result.resolved_length = at.size();
        while (next_component(rest, component))
            at.join(component);
        return error;
    }
    while (next_component(rest, component)) {
        named = false;
        if (component == "..") {
            if (at.size() > walk.root_length) {
                climb(at, walk.root_length);
                if (int error = walk_again(walk))
                    return failed_at(result, component, rest, error);
            }
            continue;
        }
        std::string_view after = rest, following;
        const bool last = !next_component(after, following);
        // A part that the next one climbs out of again is only looked up,
        // as the lookup of existing files does: ".." walks from the root.
        const bool left_again = !last && following == "..";
        char entry[dc_name_size];
        bool found_by_case = false;
        int error = find_held_entry(walk.at, component, entry, found_by_case, result.twins);
        if (error == ENOENT && last) {
            std::memcpy(entry, component.data(), component.size());  // a new file
            entry[component.size()] = '\0';
            error = 0;
        }
        const size_t directory_length = at.size();
        if (!error && at.join(entry).too_long())
            error = ENAMETOOLONG;
        if (!error && !last && !left_again) {
            int next;
            error = open_part(walk.at, entry, found_by_case, at.view(), next);
            if (!error) {
                close(walk.at);
                walk.at = next;
                walk.found_by_case[at.size() - std::strlen(entry)] = found_by_case;
            }
        }
        if (error) {
            at.cut(directory_length);
            return failed_at(result, component, rest, error);
        }
        named = last;
    }
    return at.too_long() ? ENAMETOOLONG : 0;
}

// The lookup for dos_lookup::create.  `directory`, when asked for, gets the
// directory that holds the last component, held; a path that names no
// entry in one then fails with EISDIR.
dos_resolved resolve_for_writing(std::string_view path, int* directory)
{
    dos_resolved result;
    std::string_view rest;
    size_t root_length = 0;
    if (!started(path, rest, root_length, result))
        return result;
    held_walk walk(result.host, root_length);
    bool named = false;
    result.error = walk_held(rest, walk, result, named);
    if (result.error == 0 && directory && !named)
        result.error = EISDIR;
    result.ok = result.error == 0;
    if (result.ok && directory) {
        *directory = walk.at;
        walk.at = -1;
    }
    return result;
}

}  // namespace

dos_resolved dos_resolve(std::string_view path, dos_lookup lookup)
{
    if (lookup == dos_lookup::create)
        return resolve_for_writing(path, nullptr);
    dos_resolved result;
    std::string_view rest;
    size_t root_length = 0;
    if (!started(path, rest, root_length, result))
        return result;
    result.error = walk(rest, root_length, result);
    result.ok = result.error == 0;
    return result;
}

dos_resolved dos_resolve_held(std::string_view path, int& directory)
{
    directory = -1;
    return resolve_for_writing(path, &directory);
}

dc_path_buffer sys_host_path(const char* path)
{
    return path ? dos_resolve(path, dos_lookup::create).host : dc_path_buffer();
}
