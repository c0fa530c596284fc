/*
 * Reports broken invariants and builds the files, directories and screen contents that the fuzz
 * targets test against. Two strings hold process-wide state: the directory the process started in,
 * saved by the first enter_directory, and the scratch root, set by the first fuzz_scratch_root.
 * Failures in the helpers here go through fuzz_fail, which calls leave_directory before it aborts.
 * A target that needs drives passes the scratch root to make_drive_map, which creates the tree and
 * then points the environment at it. The date helpers at the end are pure arithmetic and use none
 * of this state.
 */
#include "fuzz_support.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/console_state.h"

namespace {
// Empty until the first enter_directory, which makes leave_directory do nothing in a target that
// never changes directory; fuzz_fail relies on that.
std::string started_in;
}  // namespace

void enter_directory(const std::string& path)
{
    // Saved once only: a second enter_directory without a leave in between must not record a
    // scratch directory as the start.
    if (started_in.empty()) {
        char* here = getcwd(nullptr, 0);
        started_in = here ? here : "/";
        std::free(here);
    }
    if (chdir(path.c_str()) != 0)
        fuzz_fail(__FILE__, __LINE__, "chdir", path + ": " + std::strerror(errno));
}

void leave_directory()
{
    // Aborts directly, since fuzz_fail calls this function and would recurse without end.
    if (!started_in.empty() && chdir(started_in.c_str()) != 0)
        std::abort();
}

void fuzz_fail(const char* file, int line, const char* condition, const std::string& detail)
{
    leave_directory();
    std::fprintf(stderr, "\n==fuzz invariant broken== %s:%d: %s\n  %s\n", file, line, condition,
                 detail.c_str());
    std::fflush(stderr);
    std::abort();
}

std::string describe_changes(const screen_copy& before, const screen_copy& after)
{
    std::string out;
    int shown = 0;
    // The count goes up for every differing cell, but only the first 12 are listed. With 30
    // changes the text has 12 positions and then "[30 changed]". Positions are 1-based, as in the
    // window code.
    for (int y = 0; y < con_screen_height; ++y)
        for (int x = 0; x < con_screen_width; ++x)
            if (!(before.cells[y][x] == after.cells[y][x]) && shown++ < 12)
                out += "(" + std::to_string(x + 1) + "," + std::to_string(y + 1) + ") ";
    return out + "[" + std::to_string(shown) + " changed]";
}

void fill_screen_pattern(uint8_t seed)
{
    // Both bytes wrap modulo 256. With seed 0 the cell at x 1, y 0 gets 3 and 5, and the one at x
    // 0, y 1 gets 7 and 11.
    for (int y = 0; y < con_screen_height; ++y)
        for (int x = 0; x < con_screen_width; ++x)
            dc_console.screen[y][x] = dc_cell{static_cast<uint8_t>(seed + 3 * x + 7 * y),
                                            static_cast<uint8_t>(seed ^ (x * 5 + y * 11))};
}

namespace {

std::string scratch_root;

void remove_scratch()
{
    // The error_code overload keeps a failed removal from throwing while the process exits.
    std::error_code ignored;
    if (!scratch_root.empty())
        std::filesystem::remove_all(scratch_root, ignored);
}

bool writable_directory(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode) && access(path, W_OK) == 0;
}

}  // namespace

const std::string& fuzz_scratch_root(const char* target)
{
    // The first call decides the name; a later call with another target gets the same directory.
    if (!scratch_root.empty())
        return scratch_root;
    const char* base = std::getenv("DAYCOUNT_FUZZ_SCRATCH");
    if (!base || !*base)
        base = writable_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string stem = std::string(base) + "/daycount-fuzz-" + target + "-" +
                       std::to_string(static_cast<long>(getpid()));
    // mkdir either creates the directory or fails, so one left by an earlier process with the same
    // pid is never reused; the next number is tried instead. Any error but EEXIST ends the run.
    for (int n = 0;; ++n) {
        std::string candidate = stem + "-" + std::to_string(n);
        if (mkdir(candidate.c_str(), 0700) == 0) {
            // Symbolic links are resolved because fuzz_dos_path compares this root as a string
            // prefix of resolved host paths.
            char* real = realpath(candidate.c_str(), nullptr);
            scratch_root = real ? real : candidate;
            std::free(real);
            break;
        }
        if (errno != EEXIST)
            fuzz_fail(__FILE__, __LINE__, "mkdir(scratch)", candidate + ": " + std::strerror(errno));
    }
    std::atexit(remove_scratch);
    return scratch_root;
}

void make_directory(const std::string& path)
{
    // Creates one level only, so callers make parents first. An existing entry is accepted.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        fuzz_fail(__FILE__, __LINE__, "mkdir", path + ": " + std::strerror(errno));
}

void write_small_file(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out)
        fuzz_fail(__FILE__, __LINE__, "write", path);
}

std::string read_small_file(const std::string& path)
{
    // A file that cannot be opened gives an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

namespace {

void list_below(const std::string& root, const std::string& relative, std::vector<std::string>& out)
{
    DIR* dir = opendir((root + "/" + relative).c_str());
    if (!dir)
        return;
    // Names are collected and the directory closed before recursing, so only one is open at a time
    // however deep the tree.
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    for (const auto& name : names) {
        std::string path = relative.empty() ? name : relative + "/" + name;
        struct stat info;
        // lstat does not follow symbolic links: a link to a directory is listed as a plain entry,
        // and a link cycle cannot trap the recursion.
        if (lstat((root + "/" + path).c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            out.push_back(path + "/");
            list_below(root, path, out);
        } else {
            out.push_back(path);
        }
    }
}

}  // namespace

std::vector<std::string> list_tree(const std::string& root)
{
    std::vector<std::string> out;
    list_below(root, "", out);
    std::sort(out.begin(), out.end());
    return out;
}

drive_map make_drive_map(const std::string& root)
{
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        char variable[] = "DAYCOUNT_DRIVE_X";
        // The array's last element is the NUL, so the X sits at sizeof - 2.
        variable[sizeof variable - 2] = letter;
        unsetenv(variable);
    }
    const std::string c = root + "/c", d = root + "/d", e = root + "/e";
    for (const auto& dir : {c, d, e})
        make_directory(dir);
    // Drive C: two directories equal but for case (a lookup takes the one
    // named exactly; any other case of the name is ambiguous), a nested tree.
    make_directory(c + "/MAILIN");
    make_directory(c + "/mailin");
    make_directory(c + "/MAILIN/Sub");
    // fuzz_dos_path uses this directory as a working directory.
    make_directory(c + "/MAILIN/Sub/deeper");
    write_small_file(c + "/MAILIN/F3600123.E01", "x");
    write_small_file(c + "/MAILIN/f3601123.e01", "x");
    write_small_file(c + "/MAILIN/F12AB123.E01", "x");
    write_small_file(c + "/MAILIN/README.TXT", "x");
    write_small_file(c + "/MAILIN/readme.txt", "x");
    write_small_file(c + "/MAILIN/Sub/deeper/Leaf.Txt", "x");
    write_small_file(c + "/mailin/F0001999.E99", "x");
    write_small_file(c + "/SETUP.CFG", "x");
    // Drive D: mixed case, a name too long to be found, a directory that
    // matches a file pattern.
    make_directory(d + "/MailIn");
    write_small_file(d + "/MailIn/F 12X123.E01", "x");
    write_small_file(d + "/MailIn/FABCD456.E02", "x");
    // 16 characters, over the 12 that a search may return.
    write_small_file(d + "/MailIn/F3646456.E02.BAK", "x");
    make_directory(d + "/MailIn/F9999456.E02");
    write_small_file(d + "/MailIn/-3646456.E02", "x");
    // Drive E: lower case throughout.
    make_directory(e + "/mailin");
    write_small_file(e + "/mailin/f3700789.e03", "x");
    write_small_file(e + "/mailin/f+123789.e03", "x");
    write_small_file(e + "/mailin/a", "x");
    write_small_file(e + "/top.txt", "x");

    drive_map map;
    auto real = [](const std::string& path) {
        char* resolved = realpath(path.c_str(), nullptr);
        std::string out = resolved ? resolved : path;
        std::free(resolved);
        return out;
    };
    map.c = real(c);
    map.d = real(d);
    map.e = real(e);
    // Set from the same resolved strings that are returned, so that callers can compare results
    // with the map.
    setenv("DAYCOUNT_DRIVE_C", map.c.c_str(), 1);
    setenv("DAYCOUNT_DRIVE_D", map.d.c_str(), 1);
    setenv("DAYCOUNT_DRIVE_E", map.e.c_str(), 1);
    return map;
}

int64_t civil_days(int64_t year, int64_t month, int64_t day)
{
    // Count whole years and months from 1 March of year 0, where leap days
    // fall at the end of the counting year.
    if (month <= 2) {
        year -= 1;
        month += 12;
    }
    int64_t days = 365 * year + year / 4 - year / 100 + year / 400;
    // The term in 153 gives the days before a month counted from March: 0 for March, 31 for April,
    // 61 for May. 1 January 1970 becomes month 13 of 1969: 719162 + 306 + 0 = 719468, so the
    // result is 0. The shifted year must not be negative, as integer division rounds toward zero.
    days += (153 * (month - 3) + 2) / 5 + day - 1;
    return days - 719468;  // 1 January 1970 (with year 0 starting 1 March 0)
}

int days_in_month(int year, int month)
{
    static constexpr int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month must be 1 to 12, as it indexes the table unchecked. February has 29 days in 2000
    // but 28 in 1900.
    return month == 2 && leap ? 29 : lengths[month - 1];
}
