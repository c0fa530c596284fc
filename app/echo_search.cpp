// The echo search: the drive order, one pass over each drive's \MAILIN\, and
// the rule that picks an echo's control file on a drive (the first name in
// byte order that carries a day).  A single echo needs no memory beyond its
// one answer; every echo at once needs one row per echo, never one per name.
#include "app/echo_search.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <daycount/platform/system.h>

#include "app/echo_argument.h"
#include "app/netmail_day.h"
#include "app/report.h"
#include "app/scan.h"
#include "platform/core/dos_path.h"
#include "platform/core/letter_case.h"

namespace {

constexpr int search_count = 4;

// The drives in the order they are searched: the current one, then C, D
// and E, each drive directory once (the current drive is often one of the
// three, and two letters may stand for one directory).
struct drive_order {
    char letter[search_count];    // 0: the host root as the current drive
    bool searched[search_count];  // false: a directory already searched, or no drive
};

// Each search's \MAILIN\ directory as a DOS path.
constexpr const char* mailin[search_count] = {"\\MAILIN\\", "C:\\MAILIN\\", "D:\\MAILIN\\", "E:\\MAILIN\\"};

drive_order drives_to_search()
{
    drive_order order{};
    dc_path_buffer directory[search_count];
    order.letter[0] = dos_current_drive();
    directory[0] = order.letter[0] ? dos_drive_directory(order.letter[0]) : dc_path_buffer("/");
    order.searched[0] = true;
    for (int i = 1; i < search_count; ++i) {
        order.letter[i] = static_cast<char>('C' + i - 1);
        int error = 0;
        directory[i] = dos_drive_directory(order.letter[i], &error);
        // A mapping too long for a path, or relative to a working
        // directory that was removed, is searched all the same: the search
        // then says why it cannot be.
        const bool told = error != 0 || directory[i].too_long();
        order.searched[i] = !directory[i].empty() || told;
        for (int j = 0; j < i && order.searched[i] && !told; ++j)
            if (order.searched[j] && directory[j].view() == directory[i].view())
                order.searched[i] = false;
    }
    return order;
}

// What a search tells of a \MAILIN\ it could not read (only memory that
// ran out is left to the caller): the directory by the host path as far as
// it resolved, the DOS path where none of it did.
void tell_unsearched(int search, const dc_path_buffer& directory, int error)
{
    if (error == dc_error_no_working_directory && search == 0) {
        report_failure("no current drive to search: the working directory no longer exists");
        return;
    }
    if (error == dc_error_ambiguous_name) {
        dos_resolved twins = dos_resolve(mailin[search], dos_lookup::existing);
        if (twins.error == error) {
            report_failure("cannot read %s: %s and %s both match it ignoring case, and none exactly",
                           quoted(directory.c_str()).text, quoted(twins.twins[0]).text,
                           quoted(twins.twins[1]).text);
            return;
        }
    }
    report_failure("cannot read %s: %s", quoted(directory.c_str()).text, failure_reason(error));
}

// One drive's search: the \MAILIN\ prefix followed by the name pattern.
// 0 when the directory was read; else -1, and out_of_memory set when that
// was why.
int search_drive(int search, const char* name_pattern, dc_find_visit visit, void* context,
                 dc_path_buffer* directory, bool& out_of_memory)
{
    char pattern[26];
    std::snprintf(pattern, sizeof pattern, "%s%s", mailin[search], name_pattern);
    dc_path_buffer read;
    int result = sys_find_each(pattern, 0, visit, context, &read);
    int error = result != 0 ? errno : 0;
    // A missing \MAILIN\ holds no control file; one that cannot be read
    // may hold one, so the search goes on but says so.
    if (error == ENOMEM) {
        report_out_of_memory();
        out_of_memory = true;
    } else if (error != 0 && error != ENOENT && error != ENOTDIR) {
        tell_unsearched(search, read, error);
    }
    if (directory)
        *directory = read;
    return result;
}

// Whether a name's echo character can be given in an Exx/nnn argument and
// there names exactly itself: printable ASCII, and exact by --age's rule.
bool nameable(char c) { return c > ' ' && c < 0x7F && echo_character_exact(c); }

// ---- one echo ----------------------------------------------------------

struct first_control_file {
    int32_t today;
    char name[13];
    int32_t day;
    bool found;
};

bool keep_first(void* context, const char* name, size_t length)
{
    auto& best = *static_cast<first_control_file*>(context);
    int32_t day = 0;
    if (echo_file_day(name + 1, best.today, day) && (!best.found || std::strcmp(name, best.name) < 0)) {
        std::memcpy(best.name, name, length + 1);
        best.day = day;
        best.found = true;
    }
    return true;
}

// ---- every echo --------------------------------------------------------

// The rows found so far, by echo: open addressing, an empty slot has no
// echo, at most half the slots used.
struct echo_table {
    int32_t today = 0;
    echo_file* slots = nullptr;
    size_t capacity = 0;  // a power of two
    size_t count = 0;
    uint8_t search = 0;   // the search under way
    int letter = 0;       // its drive
    bool failed = false;  // out of memory
};

size_t hash_of(const char* echo)
{
    uint64_t hash = 14695981039346656037u;
    for (int i = 0; i < 7; ++i)
        hash = (hash ^ static_cast<uint8_t>(echo[i])) * 1099511628211u;
    return static_cast<size_t>(hash ^ (hash >> 32));
}

echo_file* slot_for(echo_file* slots, size_t capacity, const char* echo)
{
    for (size_t i = hash_of(echo) & (capacity - 1);; i = (i + 1) & (capacity - 1))
        if (slots[i].echo[0] == '\0' || std::memcmp(slots[i].echo, echo, 8) == 0)
            return &slots[i];
}

bool grow(echo_table& table)
{
    size_t capacity = table.capacity ? table.capacity * 2 : 64;
    auto* slots = static_cast<echo_file*>(std::calloc(capacity, sizeof(echo_file)));
    if (!slots)
        return false;
    for (size_t i = 0; i < table.capacity; ++i)
        if (table.slots[i].echo[0] != '\0')
            *slot_for(slots, capacity, table.slots[i].echo) = table.slots[i];
    std::free(table.slots);
    table.slots = slots;
    table.capacity = capacity;
    return true;
}

bool keep_first_of_each(void* context, const char* name, size_t length)
{
    auto& table = *static_cast<echo_table*>(context);
    // F dddd nnn . E xx: the pattern has made sure of the length, the F,
    // the dot and the E.
    const char echo[8] = {dc_upper(name[9]), dc_upper(name[10]), dc_upper(name[11]), '/',
                          dc_upper(name[5]), dc_upper(name[6]), dc_upper(name[7]), '\0'};
    if (!nameable(echo[1]) || !nameable(echo[2]) || !nameable(echo[4]) || !nameable(echo[5]) ||
        !nameable(echo[6]))
        return true;
    int32_t day = 0;
    if (!echo_file_day(name + 1, table.today, day))
        return true;
    if (table.count + 1 > table.capacity / 2 && !grow(table)) {
        table.failed = true;
        return false;
    }
    echo_file& row = *slot_for(table.slots, table.capacity, echo);
    if (row.echo[0] == '\0') {
        ++table.count;
    } else if (row.search != table.search || std::strcmp(name, row.name) >= 0) {
        return true;  // an earlier drive's file, or an earlier name, stands
    }
    std::memcpy(row.echo, echo, sizeof echo);
    row.drive = static_cast<char>(table.letter);
    row.search = table.search;
    row.day = day;
    std::memcpy(row.name, name, length + 1);
    return true;
}

}  // namespace

bool echo_file_day(const char* characters, int32_t today, int32_t& day)
{
    char four[5] = {};
    for (int i = 0; i < 4 && characters[i]; ++i)
        four[i] = characters[i];
    long value = 0;
    if (scan_number(four, 4, value) != 1)
        return false;
    day = static_cast<int32_t>(value);
    if (std::strspn(four, "0123456789") == 4)
        day = netmail_day_of_four_digits(day, today);
    return true;
}

echo_lookup echo_find(const char* argument, int32_t today, echo_file& found, dc_path_buffer* host_path)
{
    found = echo_file{};
    echo_name echo;
    if (read_echo_argument(argument, echo_rule::window, echo) != echo_reading::named)
        return echo_lookup::none;
    const char* e = echo.text;
    char name_pattern[13];
    std::snprintf(name_pattern, sizeof name_pattern, "F????%c%c%c.%c%c%c", e[4], e[5], e[6], e[0], e[1], e[2]);
    const drive_order order = drives_to_search();
    for (int search = 0; search < search_count; ++search) {
        if (!order.searched[search])
            continue;
        first_control_file best{};
        best.today = today;
        dc_path_buffer directory;
        bool out_of_memory = false;
        int read = search_drive(search, name_pattern, keep_first, &best, &directory, out_of_memory);
        if (out_of_memory)
            return echo_lookup::out_of_memory;
        if (read != 0 || !best.found)
            continue;
        std::memcpy(found.echo, echo.text, sizeof echo.text);
        found.drive = order.letter[search];
        found.search = static_cast<uint8_t>(search);
        found.day = best.day;
        std::memcpy(found.name, best.name, sizeof best.name);
        if (host_path)
            *host_path = directory.join(best.name);
        return echo_lookup::found;
    }
    return echo_lookup::none;
}

bool echo_find_all(int32_t today, echo_list& list)
{
    list = echo_list{};
    const drive_order order = drives_to_search();
    echo_table table;
    table.today = today;
    for (int search = 0; search < search_count && !table.failed; ++search) {
        if (!order.searched[search])
            continue;
        table.search = static_cast<uint8_t>(search);
        table.letter = order.letter[search];
        bool out_of_memory = false;
        search_drive(search, "F???????.E??", keep_first_of_each, &table, nullptr, out_of_memory);
        table.failed = table.failed || out_of_memory;
    }
    if (table.failed) {
        std::free(table.slots);
        return false;
    }
    // The rows to the front of the table, in slot order.
    size_t count = 0;
    for (size_t i = 0; i < table.capacity; ++i)
        if (table.slots[i].echo[0] != '\0')
            table.slots[count++] = table.slots[i];
    list.rows = table.slots;
    list.count = count;
    return true;
}

void echo_list_free(echo_list& list)
{
    std::free(list.rows);
    list = echo_list{};
}
