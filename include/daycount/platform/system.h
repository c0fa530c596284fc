// System services: clock and zone, the process's date, DOS paths and file
// search over the host's files, environment, text files, heap and exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <daycount/platform/path_buffer.h>

// What this header declares is the kit's interface: exported from its
// libraries, where everything else is hidden.
#pragma GCC visibility push(default)

// ---- clock ----------------------------------------------------------------

struct local_time {
    int16_t seconds, minutes, hours;
    int16_t day;      // 1-31
    int16_t month;    // 0-11
    int16_t year;     // since 1900
    int16_t weekday;  // 0 = Sunday
    int16_t year_day; // 0-365
    int16_t dst;
};

struct sys_date {
    int16_t year;  // full year
    uint8_t day;   // 1-31
    uint8_t month; // 1-12
};

// Seconds since 1 January 1970 00:00 UTC: the local wall time plus the zone
// offset, less 3600 under daylight saving.
int64_t sys_time();
// The reverse of sys_time; every call refills the same record.
local_time& sys_local_time(int64_t t);

// The local date of the clock, into `date`.
void sys_get_date(sys_date& date);
// Sets the date for this process alone (later clock readings see it, at the
// current time of day; the host's clock is never touched).  Refuses
// (silently) a year outside 1980-2099 or an impossible day or month.
void sys_set_date(const sys_date& date);


// The years the date service takes (sys_set_date refuses the others).
inline constexpr int dc_first_year = 1980;
inline constexpr int dc_last_year = 2099;
// Whether month 1-12 and day 1-31 make a date of the given year.
bool dc_date_exists(int year, int month, int day);
// The weekday, 0 = Sunday, of the day that lies `days` from 1 January 1970.
int dc_weekday(int64_t days);

// Days from 1 January 1970 to the given date of the proleptic Gregorian
// calendar (negative before it).
int64_t dc_days_from_civil(int year, int month, int day);
// The reverse: the date (month 1-12, day 1-31) that lies days from 1 January
// 1970.
void dc_civil_from_days(int64_t days, int& year, int& month, int& day);

// ---- paths and files ------------------------------------------------------
//
// Every path goes through the DOS path layer of the back end: `\` and
// `/` separate, `X:` is the directory in DAYCOUNT_DRIVE_X, a leading `/`
// without a drive is a host path, and names are looked up ignoring case (the
// name exactly as given first, else the one entry that matches it).

// The pieces of a path, viewing the caller's text.
struct dc_path_parts {
    std::string_view drive;      // "C:" or empty
    std::string_view directory;  // keeps its separators
    std::string_view name;       // the whole name (no 8 + 3 cut)
    std::string_view extension;  // from the last dot of the last component, with it
};
void sys_split_path(const char* path, dc_path_parts& parts);

// The host path that a DOS path names, for messages: as far as it resolves,
// then the rest as given.
dc_path_buffer sys_host_path(const char* path);

// Attributes for sys_find_first: 0 finds regular files only (symbolic links
// to them included); this bit adds directories.
inline constexpr int dc_find_directory = 0x10;

struct find_result {
    char name[13];  // the match: at most 12 characters

    // The search's other matches, sorted, for sys_find_next: one read of the
    // directory serves the whole search.
    using match = char[13];
    match* matches = nullptr;
    size_t match_count = 0, next_match = 0;

    find_result() = default;
    find_result(const find_result&) = delete;
    find_result& operator=(const find_result&) = delete;
    ~find_result();
};
// The pattern's directory goes through the path layer; its last component
// is a name pattern, matched ignoring case, where `?` matches exactly one
// character and `*` any run of characters (so `*.*` needs a dot).  Names
// longer than 12 characters cannot be returned and are skipped.  "Directory
// order" is the byte order of the names.  0 and the first match in
// result.name, or -1 with errno ENOENT when nothing matches (a missing
// drive or directory included), ENOMEM when the matches could not all be
// kept, and another value when the directory could not be found or read
// (as sys_find_each tells).  The directory is read once, here; the matches
// are kept until the search ends.
int sys_find_first(const char* pattern, find_result& result, int attributes);
// The next match of the same search: 0, or -1 when there is none.
int sys_find_next(find_result& result);
// Ends a search before its last match (also done by a new sys_find_first on
// the same record, by the search's end and by the record's end).
void sys_find_close(find_result& result);

// Each match of a pattern (as for sys_find_first) in the order the directory
// gives them, from one read of it and keeping none: visit gets the name and
// its length, and returning false stops the search.  0 when the directory
// was read, with its host path in *directory (when not null); -1 with errno
// ENOENT when it is missing, or another errno value or dc_error_ code when
// it could not be found or read.  *directory then names it as far as the
// path layer got (see dos_resolved.host: the DOS path as given where none
// of it resolved).
using dc_find_visit = bool (*)(void* context, const char* name, size_t length);
int sys_find_each(const char* pattern, int attributes, dc_find_visit visit, void* context,
                  dc_path_buffer* directory);

// Failures of the path layer and the file services that no errno value
// names.  They travel as errno values do (in errno, in dos_resolved.error);
// file_error_text gives their text and that of every errno value.
inline constexpr int dc_error_not_regular = 0x10001;     // a FIFO, device or socket stands in the file's place
inline constexpr int dc_error_foreign_link = 0x10002;    // a symbolic link owned by neither the user nor root
inline constexpr int dc_error_ambiguous_name = 0x10003;  // no exact match, several that differ only in case
inline constexpr int dc_error_other_names = 0x10004;     // a file to rewrite in place has other names (hard links)
inline constexpr int dc_error_no_working_directory = 0x10005;  // a relative path, and the working directory is gone
const char* file_error_text(int error);

// The symbolic link behind the latest dc_error_foreign_link: its host path
// (as far as it is known) and its owner, by number and by name (the number
// again where the user has no name).
struct dc_refused_link {
    char path[dc_path_buffer::capacity] = {};
    unsigned long owner = 0;
    char owner_name[64] = {};
};
const dc_refused_link& file_refused_link();

// A text file being written.  The file is only ever a regular file:
// whatever stands in its place is looked at without being opened (never
// blocking on a FIFO, never opening a device) and checked on its
// descriptor, never by a name looked up twice.  A FIFO, device or socket
// there is refused (dc_error_not_regular), a directory too (EISDIR).  A
// symbolic link on the way to it, in its place or as a directory that the
// path layer found ignoring case, is followed only when owned by the user
// running the program or by root, else refused (dc_error_foreign_link,
// file_refused_link): anyone may own the directory that holds it.  A
// directory the path names exactly is walked by the kernel, under its own
// rule (protected_symlinks).
//
// The new bytes go to a temporary in the file's directory (that of the
// link's target), with the old file's mode, and file_close renames it over
// the old file once written and synced.  The temporary is unnamed
// (O_TMPFILE) where the file system allows, and named beside the file only
// for the rename; else it is named ".NAME." and 12 random letters and
// digits, held with flock while the run lives, and each file_create removes
// those of the file's temporaries (of either form, the older
// ".NAME.<pid>-<n>" too) that no run holds.  Only when the directory takes
// no new file but the old file is readable and writable and has no other
// name (else dc_error_other_names) is it rewritten in place: the bytes it
// overwrites are kept and put back when the new ones cannot all be
// written, so the file is old or new, never a mix.  Every signal whose
// default ends the process but a processor fault waits during the in-place
// rewrite and between the temporary's naming and its rename (a fault sent
// by kill then waits too), never during a call that can wait on someone
// else; and a signal that ends the process while a named temporary exists
// removes it first.  Only SIGKILL can leave a temporary, or a mix in place.
// SIGXFSZ is ignored while a file is open: a file-size limit is a failed
// write.
struct dc_text_file;
// Creates or empties a text file; nullptr with errno set when it cannot.
dc_text_file* file_create(const char* name);
// Formats as printf, each '\n' written as CR LF.  The count formatted, or -1
// once a write has failed (the failure is reported again by file_close).
int file_printf(dc_text_file* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Ends the file: 0 when everything written reached it and it took the old
// file's place, else -1 with errno set to the first failure, no temporary
// left and the old file as it was.  The record is gone either way.
int file_close(dc_text_file* file);
// Abandons every file still open (removing their temporaries); sys_exit
// calls it.
void files_close_all();

// ---- environment, heap, exit ---------------------------------------------

// For a program's first statement: each of descriptors 0, 1 and 2 that is
// closed is opened read-only on /dev/null, so that nothing the program
// opens later takes its number (a write to a closed standard output then
// still fails, with EBADF, and a closed standard input reads as ended).
void sys_open_standard_descriptors();

// The value of environment variable `name`, or nullptr when it is not set.
const char* sys_getenv(const char* name);

// `size` bytes from the heap, or nullptr when there is no room.
void* mem_alloc(uint16_t size);
// mem_alloc for a 32-bit size.
void* mem_alloc_far(uint32_t size);
// Returns a block of either to the heap; nullptr is ignored.
void mem_free(void* block);

// Registers `routine` to run at the end of the run (sys_exit, or main
// returning through sys_end_run), last registered first.
using dc_exit_routine = void (*)();
void sys_at_exit(dc_exit_routine routine);
// A line for standard error, printed after the console's final flush so that
// it lands below the finished screen.
void sys_report(const char* line);
// What the program does when, at the end of a run that was to end with
// `status`, the console's final screen did not reach standard output (a full
// disk, a closed pipe where SIGPIPE is ignored; `error` is the errno value):
// it says so in its own words (sys_report) and returns the status to end
// with.  Without one the run ends with its own status, saying nothing.
using dc_output_failure = int (*)(int status, int error);
void sys_on_output_failure(dc_output_failure handler);
// Runs the exit routines, closes open files, makes the console's final
// flush, prints the reported lines and ends the process with status.
[[noreturn]] void sys_exit(int status);
// All that sys_exit does but ending the process; the status for main to
// return.
int sys_end_run(int status);

#pragma GCC visibility pop
