// The DOS path layer and the file search over a scratch drive map (C:, D:
// and E: with \MAILIN\ directories and files of mixed case), from a fuzzed
// working directory, with fuzzed paths and patterns.  Checked:
//   - a resolved host path lies inside its drive's directory (a drive-less
//     path starting with '/' inside the host root), never climbs above it
//     and holds no "..", "." or empty component; an unmapped drive resolves
//     to nothing; with every component required, the path exists;
//   - what resolves with every component required resolves the same when
//     the last may be new;
//   - sys_find_first / sys_find_next give names of at most 12 characters
//     that match the pattern ('?' one character, '*' any run, case ignored),
//     in strictly rising byte order, each a regular file (or a directory
//     when asked for); inside the drive map, exactly the entries that match.
//
// Input: byte 0 the working directory, byte 1 the search attributes, then
// the path; after a NUL byte the pattern (without one, the path again).
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <daycount/platform/system.h>

#include "fuzz_support.h"
#include "platform/core/dos_path.h"

namespace {

struct place {
    std::string directory;
    char drive;  // the current drive there, 0 for none
};

struct setup {
    std::string root;
    drive_map drives;
    std::vector<place> places;
};

const setup& the_setup()
{
    static const setup s = [] {
        setup made;
        made.root = fuzz_scratch_root("dos-path");
        made.drives = make_drive_map(made.root);
        make_directory(made.root + "/outside");
        char* real = realpath((made.root + "/outside").c_str(), nullptr);
        std::string outside = real ? real : made.root + "/outside";
        std::free(real);
        made.places = {{made.drives.c + "/MAILIN", 'C'},
                       {made.drives.e, 'E'},
                       {outside, 0},
                       {made.drives.c + "/MAILIN/Sub/deeper", 'C'}};
        return made;
    }();
    return s;
}

std::string drive_directory(const setup& s, char letter)
{
    switch (letter) {
    case 'C': return s.drives.c;
    case 'D': return s.drives.d;
    case 'E': return s.drives.e;
    default: return {};
    }
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool inside(const std::string& root, const std::string& path)
{
    if (root == "/")
        return !path.empty() && path[0] == '/';
    return path.compare(0, root.size(), root) == 0 &&
           (path.size() == root.size() || path[root.size()] == '/');
}

// No "..", "." or empty component below root.
bool clean_below(const std::string& root, const std::string& path)
{
    if (path == root)
        return true;
    size_t at = root == "/" ? 0 : root.size();
    while (at < path.size()) {
        const size_t end = std::min(path.find('/', at + 1), path.size());
        const std::string component = path.substr(at + 1, end - at - 1);
        if (component.empty() || component == "." || component == "..")
            return false;
        at = end;
    }
    return true;
}

// Whole-name match: '?' exactly one character, '*' any run, ASCII letters
// equal ignoring case.
bool wildcard_match(const std::string& pattern, const std::string& name)
{
    // reach[i]: name[0, i) is matched by the pattern read so far.
    std::vector<bool> reach(name.size() + 1, false);
    reach[0] = true;
    for (char p : pattern) {
        std::vector<bool> next(name.size() + 1, false);
        for (size_t i = 0; i <= name.size(); ++i) {
            if (!reach[i])
                continue;
            if (p == '*') {
                for (size_t k = i; k <= name.size(); ++k)
                    next[k] = true;
                break;
            }
            if (i < name.size() && (p == '?' || upper(p) == upper(name[i])))
                next[i + 1] = true;
        }
        reach.swap(next);
    }
    return reach[name.size()];
}

void check_resolve(const setup& s, const place& here, const std::string& path)
{
    const bool has_drive = path.size() >= 2 && is_letter(path[0]) && path[1] == ':';
    std::string root;
    bool mapped = true;
    if (has_drive) {
        root = drive_directory(s, upper(path[0]));
        mapped = !root.empty();
    } else if (!path.empty() && path[0] == '/') {
        root = "/";
    } else {
        root = here.drive ? drive_directory(s, here.drive) : "/";
    }

    const dos_resolved existing = dos_resolve(path, dos_lookup::existing);
    const dos_resolved created = dos_resolve(path, dos_lookup::create);
    const std::string what = "path \"" + path + "\" from " + here.directory;
    for (const dos_resolved* r : {&existing, &created}) {
        const char* kind = r == &existing ? " (existing)" : " (create)";
        const std::string host(r->host.view());
        if (!mapped) {
            FUZZ_CHECK(!r->ok, what + kind + ": an unmapped drive resolved to " + host);
            continue;
        }
        if (!r->ok) {
            FUZZ_CHECK(r->error != 0, what + kind + ": failed without an error");
            FUZZ_CHECK(inside(root, host),
                       what + kind + ": the message path " + host + " left " + root);
            continue;
        }
        FUZZ_CHECK(inside(root, host), what + kind + ": resolved to " + host +
                                              ", outside " + root);
        FUZZ_CHECK(clean_below(root, host),
                   what + kind + ": resolved to " + host + " with a bad component");
    }
    if (!mapped)
        return;
    if (existing.ok) {
        struct stat info;
        const std::string host(existing.host.view());
        FUZZ_CHECK(lstat(host.c_str(), &info) == 0 || root == "/",
                   what + ": resolved to " + host + ", which does not exist");
        FUZZ_CHECK(created.ok && created.host.view() == host,
                   what + ": resolves to " + host + " but not when creating (" +
                       std::string(created.host.view()) + ")");
    }
}

void check_find(const setup& s, const std::string& pattern, int attributes)
{
    const bool has_drive = pattern.size() >= 2 && is_letter(pattern[0]) && pattern[1] == ':';
    const size_t after_drive = has_drive ? 2 : 0;
    const size_t separator = pattern.find_last_of("\\/");
    const size_t name_start =
        separator == std::string::npos || separator < after_drive ? after_drive : separator + 1;
    const std::string name_pattern = pattern.substr(name_start);
    const std::string what = "pattern \"" + pattern + "\" attributes " + std::to_string(attributes);

    find_result found;
    std::vector<std::string> names;
    for (int status = sys_find_first(pattern.c_str(), found, attributes); status == 0;
         status = sys_find_next(found)) {
        FUZZ_CHECK(std::strlen(found.name) <= 12, what + ": name longer than 12: " + found.name);
        FUZZ_CHECK(wildcard_match(name_pattern, found.name),
                   what + ": " + found.name + " does not match " + name_pattern);
        FUZZ_CHECK(names.empty() || names.back() < found.name,
                   what + ": " + found.name + " out of byte order");
        names.emplace_back(found.name);
        FUZZ_CHECK(names.size() < 100000, what + ": the search does not end");
    }
    FUZZ_CHECK(sys_find_next(found) == -1, what + ": a search went on after its end");
    if (name_pattern.empty()) {
        FUZZ_CHECK(names.empty(), what + ": an empty name pattern found " + names.front());
        return;
    }

    const dos_resolved resolved =
        dos_resolve(pattern.substr(0, name_start), dos_lookup::existing);
    const std::string directory(resolved.host.view());
    if (!resolved.ok) {
        FUZZ_CHECK(names.empty(), what + ": found " + names.front() + " in a missing directory");
        return;
    }
    // The host's other directories change under us; compare exactly only
    // inside the scratch drive map.
    if (!inside(s.root, directory))
        return;
    std::vector<std::string> want;
    if (DIR* dir = opendir(directory.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == ".." || name.size() > 12 ||
                !wildcard_match(name_pattern, name))
                continue;
            struct stat info;
            if (stat((directory + "/" + name).c_str(), &info) != 0)
                continue;
            if (S_ISREG(info.st_mode) || (S_ISDIR(info.st_mode) && (attributes & dc_find_directory)))
                want.push_back(name);
        }
        closedir(dir);
    }
    std::sort(want.begin(), want.end());
    std::string listed;
    for (const auto& each : want)
        listed += each + " ";
    std::string got;
    for (const auto& each : names)
        got += each + " ";
    FUZZ_CHECK(want == names, what + " in " + directory + ": want " + listed + "got " + got);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const setup& s = the_setup();
    if (size < 2)
        return 0;
    const place& here = s.places[data[0] % s.places.size()];
    enter_directory(here.directory);
    const int attributes = data[1] < 128 ? 0 : data[1] < 192 ? dc_find_directory : data[1];

    // Paths reach the layer as C strings.
    const std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    const size_t nul = rest.find('\0');
    const std::string path = rest.substr(0, nul);
    std::string pattern = nul == std::string::npos ? path : rest.substr(nul + 1);
    pattern = pattern.substr(0, pattern.find('\0'));

    FUZZ_CHECK(dos_current_drive() == here.drive,
               "current drive in " + here.directory + " is " + std::to_string(dos_current_drive()));
    check_resolve(s, here, path);
    check_find(s, pattern, attributes);
    leave_directory();
    return 0;
}
