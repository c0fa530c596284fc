// The whole utility in-process with a fuzzed argument 1 and fuzzed typed
// keys, on a fixed clock (Wednesday 25 December 1996, netmail day 3646),
// GTPATH on a scratch directory and a scratch drive map for the echo search.
// Checked after every run:
//   - the exit status is 0, 2 or 3 and is what the argument asks for: 2 for
//     a refused /SE: name and for a date argument that is no valid date
//     (fields missing included), 0 for a valid one, 0 for the echo check and
//     for /SE (the batch file can always be written here);
//   - the screen: a refused /SE: name draws no window; otherwise the window
//     at row 5, column 25 is there (╔), and unless date entry ended without
//     a date it is the result window, whose netmail day is that of the date
//     it shows, with that date's weekday; a refused date shows the clock's
//     own date, a valid date argument that date; the echo check adds its
//     window at row 14;
//   - with /SE the batch file holds the two lines for the name and the day;
//   - nothing else is written: the GTPATH directory holds at most
//     SETQUORB.BAT and the drive map is as it was;
//   - the heap is given back (only the entry window stays when date entry
//     ended the run from inside).
//
// Input: argument 1 up to the first NUL byte (no NUL and no bytes: no
// argument), then the keys typed: each byte a key, 0xE0 and a byte an
// extended key, then the end of input.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <daycount/platform/console.h>
#include <daycount/platform/system.h>
#include <daycount/winkit/text_window.h>

#include "app/day_state.h"
#include "app/daycount.h"
#include "fuzz_support.h"
#include "platform/core/clock.h"
#include "platform/core/console_state.h"
#include "platform/core/heap.h"
#include "platform/core/process.h"
#include "winkit/screen_box.h"

namespace {

// The utility's record back to its start, its host directory returned.
void day_state_reset()
{
    mem_free(the_day.host_dir);
    the_day = day_state{};
}

dc_wall_clock christmas_1996() { return {1996, 12, 25, 12, 0, 0}; }
constexpr int clock_year = 1996, clock_month = 12, clock_day = 25;

struct setup {
    std::string root, gtpath, batch;
    drive_map drives;
    std::vector<std::string> tree;
};

const setup& the_setup()
{
    static const setup s = [] {
        setup made;
        made.root = fuzz_scratch_root("dispatch");
        made.drives = make_drive_map(made.root);
        made.gtpath = made.root + "/gt";
        make_directory(made.gtpath);
        made.batch = made.gtpath + "/SETQUORB.BAT";
        unsetenv("TZ");
        unsetenv("NO_COLOR");
        setenv("GTPATH", made.gtpath.c_str(), 1);
        made.tree = list_tree(made.root);
        return made;
    }();
    return s;
}

struct key_script {
    const uint8_t* next;
    const uint8_t* end;
};

int scripted_key(void* context)
{
    auto& script = *static_cast<key_script*>(context);
    if (script.next >= script.end)
        return dc_key_end_of_input;
    const uint8_t byte = *script.next++;
    if (byte == 0xE0 && script.next < script.end)
        return dc_key_extended + *script.next++;
    return byte;
}

std::string screen_row(int row)
{
    std::string text;
    for (int x = 0; x < con_screen_width; ++x)
        text.push_back(static_cast<char>(dc_console.screen[row - 1][x].ch));
    return text;
}

bool starts_with(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool allowed_in_name(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           (c != '\0' && std::strchr("$_#@-.!~", c) != nullptr);
}

struct shown_result {
    int weekday = -1, month = 0, day = 0, year = 0;
    long netmail_day = 0;
};

// The result window's date line (screen row 7) and day (screen row 10),
// read back and checked against each other.
shown_result read_result(const std::string& context)
{
    static constexpr const char* names[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                             "Thursday", "Friday", "Saturday"};
    FUZZ_CHECK(screen_row(9).substr(34, 11) == "Netmail Day",
               context + ": no \"Netmail Day\" on row 9: " + screen_row(9));
    shown_result r;
    const std::string date_line = screen_row(7).substr(25, 30);
    char name[16] = {};
    FUZZ_CHECK(std::sscanf(date_line.c_str(), " %15s %d-%d-%d", name, &r.month, &r.day, &r.year) == 4,
               context + ": no date on row 7: " + date_line);
    for (int i = 0; i < 7; ++i)
        if (std::strcmp(name, names[i]) == 0)
            r.weekday = i;
    FUZZ_CHECK(r.weekday >= 0, context + ": no weekday on row 7: " + date_line);
    FUZZ_CHECK(r.year >= 1980 && r.year <= 2099 && r.month >= 1 && r.month <= 12 && r.day >= 1 &&
                   r.day <= days_in_month(r.year, r.month),
               context + ": an impossible date on row 7: " + date_line);
    const std::string day_line = screen_row(10).substr(25, 30);
    FUZZ_CHECK(std::sscanf(day_line.c_str(), "%ld", &r.netmail_day) == 1,
               context + ": no day on row 10: " + day_line);
    const int64_t days = civil_days(r.year, r.month, r.day);
    FUZZ_CHECK(r.netmail_day == days - civil_days(1987, 1, 1),
               context + ": day " + std::to_string(r.netmail_day) + " is not that of " + date_line);
    // 1 January 1970 was a Thursday.
    FUZZ_CHECK(((days % 7 + 7 + 4) % 7) == r.weekday,
               context + ": the weekday is not that of " + date_line);
    return r;
}

bool same_date(const shown_result& r, int year, int month, int day)
{
    return r.year == year && r.month == month && r.day == day;
}

// What the utility makes of argument 1, read from the rules of the command
// line on their own.
struct reading {
    enum kind_t { none, batch, refused_name, entry, echo, date } kind = none;
    std::string name = "NMAIL$";  // for batch
    bool valid_date = false;       // for date
    int year = 0, month = 0, day = 0;
};

reading read_argument(const std::string* argument)
{
    reading r;
    if (!argument)
        return r;
    std::string arg = *argument;
    for (char& c : arg)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    if (starts_with(arg, "/SE") || starts_with(arg, "-SE")) {
        r.kind = reading::batch;
        if (arg.size() > 4 && arg[3] == ':') {
            r.name = arg.substr(4);
            bool ok = r.name.size() <= 29;
            for (char c : r.name)
                ok = ok && allowed_in_name(c);
            if (!ok)
                r.kind = reading::refused_name;
        }
        return r;
    }
    if (starts_with(arg, "/I") || starts_with(arg, "-I")) {
        r.kind = reading::entry;
        return r;
    }
    if (arg.size() >= 4 && arg[0] == 'E' && arg[3] == '/') {
        r.kind = reading::echo;
        return r;
    }
    r.kind = reading::date;
    int month = 0, day = 0, year = 0, year_at = 0, year_end = 0;
    if (std::sscanf(arg.c_str(), "%2d-%2d-%n%2d%n", &month, &day, &year_at, &year, &year_end) == 3) {
        // Four year digits, unsigned, are the year; a year whose digits run
        // on past two otherwise is no date.
        const char* field = arg.c_str() + year_at;
        while (std::isspace(static_cast<unsigned char>(*field)))
            ++field;
        auto digit = [](char c) { return c >= '0' && c <= '9'; };
        const char* end = arg.c_str() + year_end;
        if (digit(field[0]) && digit(field[1]) && digit(field[2]) && digit(field[3]) &&
            !digit(field[4]))
            year = std::atoi(std::string(field, 4).c_str());
        else if (digit(*end))
            month = 0;
        else
            year += year < 87 ? 2000 : 1900;
        r.valid_date = year >= 1980 && year <= 2099 && month >= 1 && month <= 12 && day >= 1 &&
                       day <= days_in_month(year, month);
        r.year = year;
        r.month = month;
        r.day = day;
    }
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const setup& s = the_setup();
    const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const uint8_t* arg_end = nul ? nul : data + size;
    std::string argument_text(reinterpret_cast<const char*>(data), arg_end - data);
    const bool has_argument = size > 0;
    key_script keys{nul ? nul + 1 : data + size, data + size};

    console_reset();
    day_state_reset();
    scr_snapshot_reset();
    mem_set_limit(SIZE_MAX);
    sys_set_wall_clock(christmas_1996);
    con_set_key_source(scripted_key, &keys);
    const size_t heap_before = mem_in_use();
    // The current drive of the echo search is C.
    enter_directory(s.drives.c);

    // Argument 1 in a buffer of exactly its size: the utility upper-cases
    // it in place.
    std::vector<char> argument(argument_text.begin(), argument_text.end());
    argument.push_back('\0');
    char program[] = "daycount";
    char* argv[] = {program, has_argument ? argument.data() : nullptr, nullptr};
    const int argc = has_argument ? 2 : 1;

    // The run as main ends it, but the console's final flush.
    const int status = daycount_main(argc, argv);
    sys_run_exit_routines();

    leave_directory();
    const reading want = read_argument(has_argument ? &argument_text : nullptr);
    const std::string context = "argument \"" + argument_text + "\" status " + std::to_string(status);
    FUZZ_CHECK(status == 0 || status == 1 || status == 2 || status == 3, context + ": bad status");
    FUZZ_CHECK(status != 1, context + ": GTPATH is set and the heap has no limit");
    FUZZ_CHECK(status != 3, context + ": the batch file could not be written: " +
                                std::string(sys_reported()));

    const dc_cell corner = dc_console.screen[4][24];
    const bool entry_ended = want.kind == reading::entry &&
                             starts_with(screen_row(22), "Date entry ended");
    if (want.kind == reading::refused_name) {
        FUZZ_CHECK(status == 2, context + ": a refused /SE: name must end with 2");
        FUZZ_CHECK(corner.ch == ' ', context + ": a refused /SE: name drew a window");
    } else {
        FUZZ_CHECK(corner.ch == 201, context + ": no window frame at row 5, column 25");
    }
    if (entry_ended)
        FUZZ_CHECK(status == 2, context + ": ended date entry must end with 2");

    if (want.kind != reading::refused_name && !entry_ended) {
        const shown_result shown = read_result(context);
        if (status == 2)
            FUZZ_CHECK(same_date(shown, clock_year, clock_month, clock_day),
                       context + ": a refused date must show the clock's date");
        switch (want.kind) {
        case reading::none:
        case reading::batch:
        case reading::echo:
            FUZZ_CHECK(status == 0, context + ": should end with 0");
            FUZZ_CHECK(same_date(shown, clock_year, clock_month, clock_day),
                       context + ": should show the clock's date");
            break;
        case reading::date:
            FUZZ_CHECK(status == (want.valid_date ? 0 : 2),
                       context + (want.valid_date ? ": a valid date was refused"
                                                  : ": an invalid date was taken"));
            if (want.valid_date)
                FUZZ_CHECK(same_date(shown, want.year, want.month, want.day),
                           context + ": does not show the date given");
            break;
        default: break;
        }
        if (want.kind == reading::echo)
            FUZZ_CHECK(dc_console.screen[13][24].ch == 201,
                       context + ": no echo window at row 14, column 25");
        if (want.kind == reading::batch) {
            const std::string expected = "daycount /SE:" + want.name + "\r\nSET " + want.name +
                                         "=" + std::to_string(shown.netmail_day);
            const std::string file = read_small_file(s.batch);
            FUZZ_CHECK(file == expected || file == expected + "\r\n",
                       context + ": the batch file holds \"" + file + "\"");
        }
    }

    // Nothing written but the batch file, and that only for /SE.
    std::vector<std::string> tree = list_tree(s.root);
    const bool batch_written = want.kind == reading::batch && status == 0;
    std::vector<std::string> expected_tree = s.tree;
    if (batch_written) {
        expected_tree.push_back("gt/SETQUORB.BAT");
        std::sort(expected_tree.begin(), expected_tree.end());
    }
    std::string listed;
    for (const auto& each : tree)
        listed += each + " ";
    FUZZ_CHECK(tree == expected_tree, context + ": the scratch tree is now " + listed);
    if (batch_written)
        unlink(s.batch.c_str());

    day_state_reset();
    scr_snapshot_reset();
    const size_t kept = mem_in_use() - heap_before;
    const size_t entry_window = 2 * sizeof(dc_cell) * (58 - 25 + 1) * (12 - 5 + 1);
    FUZZ_CHECK(kept == 0 || (entry_ended && kept == entry_window),
               context + ": " + std::to_string(kept) + " heap bytes not given back");
    sys_forget_reports();
    sys_set_wall_clock(nullptr);
    return 0;
}
