// --age and --echoes run as a script runs them: drives mapped to scratch
// directories, the clock on 25 December 1996 (day 3646), no GTPATH, output
// through a pipe.  Also what each echo mode tells of a \MAILIN\ it cannot
// search (unreadable, named only by case twins, no current drive), memory
// that runs out, names printed quoted, and the README's purge loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_binary.h"

namespace {

namespace fs = std::filesystem;

constexpr const char try_help[] = "Try 'daycount --help' for more information.\n";

class EchoOptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = fs::canonical(make_scratch_dir()).string();
        ASSERT_FALSE(scratch.empty());
        for (char letter : {'C', 'D', 'E', 'H'})
            fs::create_directories(drive(letter) + "/MAILIN");
        fs::create_directories(drive('H') + "/work");
    }
    void TearDown() override { remove_tree(scratch); }

    std::string drive(char letter) const { return scratch + "/drive-" + letter; }
    void put(char letter, const std::string& name) { write_file(drive(letter) + "/MAILIN/" + name, ""); }

    // Run from inside drive H, the current drive; C, D and E mapped too.
    run_result run(const std::vector<std::string>& args, const std::string& clock = "1996-12-25 12:00:00",
                   const std::string& console = "text", const std::string& gtpath = "")
    {
        return run_daycount(options_for(args, clock, console, gtpath));
    }
    run_options options_for(const std::vector<std::string>& args, const std::string& clock = "1996-12-25 12:00:00",
                            const std::string& console = "text", const std::string& gtpath = "")
    {
        std::vector<std::string> env = {"TZ=UTC", "DAYCOUNT_CONSOLE=" + console};
        if (!gtpath.empty())
            env.push_back("GTPATH=" + gtpath);
        for (char letter : {'C', 'D', 'E', 'H'})
            env.push_back(std::string("DAYCOUNT_DRIVE_") + letter + "=" + drive(letter));
        return {.args = args, .env = env, .fake_clock = clock, .working_dir = drive('H') + "/work"};
    }
    // Every echo mode: --age, --echoes and the window.
    std::vector<run_options> every_echo_mode()
    {
        return {options_for({"--age", "E01/123"}), options_for({"--echoes"}),
                options_for({"E01/123"}, "1996-12-25 12:00:00", "text", scratch)};
    }

    std::string scratch;
};

// ---- --age -------------------------------------------------------------

TEST_F(EchoOptions, AgeOfTheFileFoundOnEachDrive)
{
    struct {
        char drive;
        const char* name;
        const char* out;
    } const cases[] = {
        {'H', "F3640123.E01", "6\n"},    // the current drive
        {'C', "F3600123.E01", "46\n"},
        {'D', "f3500123.e01", "146\n"},  // any case
        {'E', "F3650123.E01", "-4\n"},   // a day after today
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        for (char letter : {'C', 'D', 'E', 'H'}) {
            fs::remove_all(drive(letter) + "/MAILIN");
            fs::create_directories(drive(letter) + "/MAILIN");
        }
        put(each.drive, each.name);
        // Every drive after it holds another file of the echo.
        for (char later : {'C', 'D', 'E'})
            if (each.drive == 'H' || later > each.drive)
                put(later, "F1000123.E01");
        run_result r = run({"--age", "e01/123"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, each.out);
        EXPECT_EQ(r.err, "");
        r = run({"--verbose", "--age=E01/123"});
        EXPECT_EQ(r.out, std::string(each.out) + drive(each.drive) + "/MAILIN/" + each.name + "\n");
    }
}

TEST_F(EchoOptions, AgeTakesItsEchoAfterTheEndOfOptions)
{
    put('C', "F3600123.E01");
    for (std::vector<std::string> args :
         {std::vector<std::string>{"--age", "--", "E01/123"}, {"--verbose", "--age", "--", "e01/123"}}) {
        run_result r = run(args);
        EXPECT_EQ(r.status, 0) << args[0] << "\n" << r.err;
        EXPECT_EQ(r.out.substr(0, 3), "46\n") << args[0];
        EXPECT_EQ(r.err, "");
    }
    run_result r = run({"--age", "--"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "daycount: invalid echo '--' (expected the form Exx/nnn)\n");
}

TEST_F(EchoOptions, AgeNeedsNoGtpathAndDrawsNoScreen)
{
    put('C', "F3600123.E01");
    for (const char* console : {"ansi", "text", "tty"}) {
        run_result r = run({"--age", "E01/123"}, "1996-12-25 12:00:00", console);
        EXPECT_EQ(r.status, 0) << console;
        EXPECT_EQ(r.out, "46\n") << console;
    }
}

TEST_F(EchoOptions, AgeOfNoControlFileIsStatusFour)
{
    put('C', "F3600124.E01");  // another echo
    put('D', "FXXXX123.E01");  // no day
    run_result r = run({"--age", "E01/123"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "daycount: no control file for echo 'E01/123' in \\MAILIN\\ on the current drive, C:, D: or E:\n");
    // Outside text in the message is quoted.
    r = run({"--age", "E01/\x1b[2"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, "daycount: no control file for echo 'E01/'$'\\033''[2' in \\MAILIN\\ on the current drive, C:, "
                     "D: or E:\n");
}

// A \MAILIN\ that cannot be read may hold the file: the search says so and
// goes on, and "nothing found" is never the whole answer for it.  A link to
// itself cannot be read even by root.
TEST_F(EchoOptions, AnUnreadableDirectoryIsToldAndTheSearchGoesOn)
{
    fs::remove(drive('C') + "/MAILIN");
    fs::create_directory_symlink("MAILIN", drive('C') + "/MAILIN");
    const std::string told =
        "daycount: cannot read '" + drive('C') + "/MAILIN': Too many levels of symbolic links\n";

    run_result none = run({"--age", "E01/123"});
    EXPECT_EQ(none.status, 4);
    EXPECT_EQ(none.err.substr(0, told.size()), told);

    put('D', "F3600123.E01");
    run_result found = run({"--age", "E01/123"});
    EXPECT_EQ(found.status, 0);
    EXPECT_EQ(found.out, "46\n");
    EXPECT_EQ(found.err, told);

    run_result all = run({"--echoes"});
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.err, told);
}

// A drive whose directory cannot be reached is named by what it was found
// as (a link loop by its host path, a mapping too long for a path by the
// DOS path), never by an empty name.
TEST_F(EchoOptions, AnUnreachableDriveIsNamedNeverLeftNameless)
{
    put('D', "F3600123.E01");
    const std::string loop = scratch + "/loop";
    fs::create_directory_symlink("loop", loop);
    struct {
        std::string mapping;
        std::string told;
    } const cases[] = {
        {loop, "daycount: cannot read '" + loop + "/MAILIN': Too many levels of symbolic links\n"},
        {"/" + std::string(5000, 'x'), "daycount: cannot read 'C:\\MAILIN\\': File name too long\n"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.told);
        run_options options = options_for({"--age", "E01/123"});
        options.env.push_back("DAYCOUNT_DRIVE_C=" + each.mapping);  // before the fixture's own
        std::rotate(options.env.rbegin(), options.env.rbegin() + 1, options.env.rend());
        run_result r = run_daycount(options);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "46\n");
        EXPECT_EQ(r.err, each.told);
    }
}

// Case twins of MAILIN and no MAILIN itself: which one is meant cannot be
// told, and every echo mode says so, naming them, and goes on.
TEST_F(EchoOptions, MailinNamedOnlyByCaseTwinsIsToldInEveryEchoMode)
{
    fs::remove(drive('C') + "/MAILIN");
    for (const char* twin : {"Mailin", "mailIN"}) {
        fs::create_directories(drive('C') + "/" + twin);
        write_file(drive('C') + "/" + twin + "/F3640123.E01", "");
    }
    put('D', "F3600123.E01");
    const std::string told = "daycount: cannot read '" + drive('C') +
                             "/MAILIN': 'Mailin' and 'mailIN' both match it ignoring case, and none exactly\n";
    for (const run_options& options : every_echo_mode()) {
        SCOPED_TRACE(options.args[0]);
        run_result r = run_daycount(options);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, told);
        EXPECT_NE(r.out.find("46"), std::string::npos) << r.out;  // D's file
    }
    fs::remove(drive('D') + "/MAILIN/F3600123.E01");
    run_result none = run({"--age", "E01/123"});
    EXPECT_EQ(none.status, 4);
    EXPECT_EQ(none.err, told + "daycount: no control file for echo 'E01/123' in \\MAILIN\\ on the current drive, C:, "
                               "D: or E:\n");
}

// Memory that runs out (here no room for a directory's listing) is status
// 1 and "memory exhausted" in every echo mode, never "nothing found"; the
// window mode still draws its result window.
TEST_F(EchoOptions, MemoryThatRunsOutIsStatusOneInEveryEchoMode)
{
    put('C', "F3600123.E01");
    for (run_options options : every_echo_mode()) {
        SCOPED_TRACE(options.args[0]);
        options.env.push_back("FAIL_OPENDIR=1");
        options.preload = {FAILING_CALLS_LIBRARY};
        run_result r = run_daycount(options);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "daycount: memory exhausted\n");
        if (options.args[0] == "E01/123") {
            EXPECT_NE(r.out.find("Netmail Day"), std::string::npos) << r.out;
            EXPECT_EQ(r.out.find("No F CTL"), std::string::npos) << r.out;
        } else {
            EXPECT_EQ(r.out, "");
        }
    }
}

// With the working directory removed there is no current drive: every
// echo mode says so and searches C:, D: and E:.
TEST_F(EchoOptions, RemovedWorkingDirectoryLeavesNoCurrentDriveToSearch)
{
    put('H', "F3640123.E01");  // the current drive's, were there one
    put('C', "F3600123.E01");
    const std::string gone = drive('H') + "/work/gone";
    for (run_options options : every_echo_mode()) {
        SCOPED_TRACE(options.args[0]);
        options.wrapper = {"sh", "-c", "mkdir '" + gone + "' && cd '" + gone + "' && rmdir '" + gone +
                                           "' && exec \"$0\" \"$@\""};
        run_result r = run_daycount(options);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "daycount: no current drive to search: the working directory no longer exists\n");
        EXPECT_NE(r.out.find("46"), std::string::npos) << r.out;  // C's file
    }
}

// A drive mapped relative to the working directory has no directory once
// that is removed: every echo mode says so of it too, never searches the
// host root in its place, and goes on with the next drive.
TEST_F(EchoOptions, DriveMappedRelativeToARemovedWorkingDirectoryIsToldAndPassed)
{
    put('E', "F3600123.E01");
    const std::string gone = drive('H') + "/work/gone";
    for (run_options options : every_echo_mode()) {
        SCOPED_TRACE(options.args[0]);
        for (std::string& variable : options.env)
            if (variable.rfind("DAYCOUNT_DRIVE_D=", 0) == 0)
                variable = "DAYCOUNT_DRIVE_D=.";
        options.wrapper = {"sh", "-c", "mkdir '" + gone + "' && cd '" + gone + "' && rmdir '" + gone +
                                           "' && exec \"$0\" \"$@\""};
        run_result r = run_daycount(options);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "daycount: no current drive to search: the working directory no longer exists\n"
                         "daycount: cannot read 'D:\\MAILIN\\': the working directory no longer exists\n");
        EXPECT_NE(r.out.find("46"), std::string::npos) << r.out;  // E's file
    }
}

// --verbose prints the file's path as it is, unless a terminal or a line
// reader would take it for something else: then quoted, by the rule of
// every message.
TEST_F(EchoOptions, VerbosePathIsQuotedOnlyWhereItMustBe)
{
    const std::string escape = scratch + "/esc\x1b" "c", invalid = scratch + "/bad\xff";
    fs::create_directories(escape + "/MAILIN");
    fs::create_directories(invalid + "/MAILIN");
    write_file(escape + "/MAILIN/F3600123.E01", "");
    write_file(invalid + "/MAILIN/F3600124.E01", "");
    put('C', "F\n600125.E01");  // day characters "\n600": day 600
    put('C', "F3600126.E01");
    struct {
        const char* echo;
        std::string drive_e;
        std::string out;
    } const cases[] = {
        {"E01/123", escape, "46\n'" + scratch + "/esc'$'\\033''c/MAILIN/F3600123.E01'\n"},
        {"E01/124", invalid, "46\n'" + scratch + "/bad'$'\\377''/MAILIN/F3600124.E01'\n"},
        {"E01/125", drive('E'), "3046\n'" + drive('C') + "/MAILIN/F'$'\\n''600125.E01'\n"},
        {"E01/126", drive('E'), "46\n" + drive('C') + "/MAILIN/F3600126.E01\n"},  // as it is
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.echo);
        run_options options = options_for({"--age", each.echo, "--verbose"});
        options.env.insert(options.env.begin(), "DAYCOUNT_DRIVE_E=" + each.drive_e);
        run_result r = run_daycount(options);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, each.out);
    }
}

// The purge loop of a document: from its first line to "done".
std::string purge_loop(std::string text)
{
    const size_t start = text.find("daycount --echoes --stale 30");
    const size_t end = text.find("\ndone\n", start);
    return start == std::string::npos || end == std::string::npos ? "" : text.substr(start, end + 5 - start);
}

// The README's purge loop, run as written over a name that holds a newline:
// printed quoted, it is skipped with a message; never is another file (the
// name's first line, "F") removed in its place.  The stale echo with a
// plain name goes; the fresh one stays.  The manual's loop is the same.
TEST_F(EchoOptions, ReadmePurgeLoopSkipsANameItCannotTakeAndRemovesNoOtherFile)
{
    const std::string loop = purge_loop(read_file(std::string(TESTS_SOURCE_DIR) + "/../README.md"));
    ASSERT_FALSE(loop.empty()) << "no purge loop in the README";
    EXPECT_EQ(loop.find("eval"), std::string::npos);
    std::string manual = read_file(std::string(TESTS_SOURCE_DIR) + "/../docs/daycount.1");
    for (const auto& [escape, text] : {std::pair<std::string, std::string>{"\\-", "-"}, {"\\(aq", "'"}})
        for (size_t at; (at = manual.find(escape)) != std::string::npos;)
            manual.replace(at, escape.size(), text);
    EXPECT_EQ(purge_loop(manual), loop);

    put('C', "F\n600123.E01");  // stale, named with a newline
    put('C', "F");               // what the name's first line would name
    put('C', "F3000124.E01");    // stale
    put('C', "F3640125.E01");    // fresh
    const std::string bin = scratch + "/bin";
    fs::create_directories(bin);
    fs::create_symlink(DAYCOUNT_BINARY, bin + "/daycount");
    run_options options = options_for({});
    options.env.push_back("PATH=" + bin + ":/usr/bin:/bin");
    options.wrapper = {"sh", "-c", loop};
    run_result r = run_daycount(options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("E01/123"), std::string::npos) << "the skipped echo is named: " << r.err;
    std::set<std::string> left;
    for (const auto& each : fs::directory_iterator(drive('C') + "/MAILIN"))
        left.insert(each.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"F", "F\n600123.E01", "F3640125.E01"}));
}

TEST_F(EchoOptions, RefusedCommandLinesAreStatusTwo)
{
    put('C', "F3600123.E01");
    // A usage error points to --help; a value refused does not.
    struct {
        std::vector<std::string> args;
        const char* message;
        bool usage = true;
    } const cases[] = {
        {{"--age"}, "option '--age' requires an argument"},
        {{"--age", "E0/123"}, "invalid echo 'E0/123' (expected the form Exx/nnn)", false},
        {{"--age", "X01/123"}, "invalid echo 'X01/123' (expected the form Exx/nnn)", false},
        {{"--age", "E01-123"}, "invalid echo 'E01-123' (expected the form Exx/nnn)", false},
        {{"--age", "E01/1234"}, "invalid echo 'E01/1234' (expected the form Exx/nnn)", false},
        {{"--age", "E01/\\23"}, "invalid echo 'E01/\\23' (expected the form Exx/nnn)", false},
        {{"--age", "E01/1/3"}, "invalid echo 'E01/1/3' (expected the form Exx/nnn)", false},
        {{"--age", "E01/\x1b[23"}, "invalid echo 'E01/'$'\\033''[23' (expected the form Exx/nnn)", false},
        {{"--age", "E0?/123"}, "invalid echo 'E0?/123' (expected the form Exx/nnn)", false},
        {{"--age", "E01/12*"}, "invalid echo 'E01/12*' (expected the form Exx/nnn)", false},
        {{"--age", "--verbose", "E01/123"}, "option '--age' requires an argument"},
        {{"--age", "E01/123", "extra"}, "extra operand 'extra'"},
        {{"--age", "E01/123", "--verbose=yes"}, "option '--verbose' doesn't allow an argument"},
        {{"--age", "E01/123", "--colour"}, "unrecognized option '--colour'"},
        {{"--age", "E01/123", "--echoes"}, "options '--age' and '--echoes' cannot be used together"},
        {{"--verbose"}, "option '--verbose' goes only with '--age'"},
        {{"--echoes", "--verbose"}, "option '--verbose' goes only with '--age'"},
        {{"--stale", "3"}, "option '--stale' goes only with '--echoes'"},
        {{"--echoes", "--stale"}, "option '--stale' requires an argument"},
        {{"--echoes", "--stale", "x"}, "invalid number of days 'x' (expected a whole number, 0 or more)", false},
        {{"--echoes", "--stale", "-1"}, "invalid number of days '-1' (expected a whole number, 0 or more)", false},
        {{"--echoes", "--stale=1e3"}, "invalid number of days '1e3' (expected a whole number, 0 or more)", false},
        {{"--echoes=all"}, "option '--echoes' doesn't allow an argument"},
        {{"--echoes", "-x"}, "extra operand '-x'"},
        {{"--no-header"}, "option '--no-header' goes only with '--echoes'"},
        {{"--age", "E01/123", "--no-header"}, "option '--no-header' goes only with '--echoes'"},
        {{"--echoes", "--no-header=yes"}, "option '--no-header' doesn't allow an argument"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.args.back());
        run_result r = run(each.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string("daycount: ") + each.message + "\n" + (each.usage ? try_help : ""));
    }
}

TEST_F(EchoOptions, ClockOnTheFirstOf1980GivesNoNumber)
{
    put('C', "F3600123.E01");
    for (std::vector<std::string> args : {std::vector<std::string>{"--age", "E01/123"}, {"--echoes"}}) {
        run_result r = run(args, "1980-01-01 12:00:00");
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "daycount: the clock stands on 1 January 1980, so it was never set: set the date and time\n");
    }
}

// ---- --echoes ----------------------------------------------------------

class EchoTable : public EchoOptions {
protected:
    void SetUp() override
    {
        EchoOptions::SetUp();
        put('H', "F3000123.E01");
        put('C', "F3600123.E01");  // E01/123 is H's: the current drive first
        put('C', "F3640200.E02");
        put('D', "F3500200.E02");  // E02/200 is C's
        put('D', "F3646300.E03");
        put('D', "F3600600.E06");
        put('E', "F3600400.E04");
        put('E', "FXXXX500.E05");  // no day: no echo
        put('E', "f36xx700.e07");  // day 36, any case
    }
};

TEST_F(EchoTable, OneRowPerEchoStalestFirstThenByEcho)
{
    run_result r = run({"--echoes"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "ECHO     DRIVE    DAY  DATE           AGE\n"
              "E07/700  E:        36  1987-02-06    3610\n"
              "E01/123  H:      3000  1995-03-20     646\n"
              "E04/400  E:      3600  1996-11-09      46\n"
              "E06/600  D:      3600  1996-11-09      46\n"
              "E02/200  C:      3640  1996-12-19       6\n"
              "E03/300  D:      3646  1996-12-25       0\n");
}

// The columns stay where they are whatever the rows hold, so that `cut -c`
// reads them; --no-header leaves out the header line and nothing else.
TEST_F(EchoOptions, TableColumnsNeverMoveAndTheHeaderMayBeLeftOut)
{
    put('C', "F-999123.E01");  // day -999
    put('C', "F0007124.E01");
    put('C', "F9999125.E01");  // after today
    const std::string rows =
        "E01/123  C:      -999  1984-04-07    4645\n"
        "E01/124  C:         7  1987-01-08    3639\n"
        "E01/125  C:      9999  2014-05-18   -6353\n";
    run_result r = run({"--echoes"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ECHO     DRIVE    DAY  DATE           AGE\n" + rows);
    for (std::vector<std::string> args :
         {std::vector<std::string>{"--echoes", "--no-header"}, {"--NO-HEADER", "--echoes"}}) {
        r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, rows) << args[0];
        EXPECT_EQ(r.err, "");
    }
    r = run({"--echoes", "--no-header", "--stale", "4000"});
    EXPECT_EQ(r.out, "E01/123  C:      -999  1984-04-07    4645\n");
}

// Four day characters end at day 9999 (18 May 2014): from day 10000 on they
// are the latest day not after today that ends in them, in the window,
// --age and --echoes alike; before it every reading is as it always was.
TEST_F(EchoOptions, FromDay10000FourDigitsAreTheLatestDayNotAfterToday)
{
    put('C', "F4600123.E01");
    put('D', "F9999124.E01");
    put('E', "F3600125.E01");
    struct {
        const char* clock;
        const char* ages[3];  // of E01/123, E01/124, E01/125
        const char* table;
    } const cases[] = {
        {"2026-12-25 12:00:00", {"3", "4604", "1003"},  // day 14603
         "E01/124  D:      9999  2014-05-18    4604\n"
         "E01/125  E:     13600  2024-03-27    1003\n"
         "E01/123  C:     14600  2026-12-22       3\n"},
        {"1996-12-25 12:00:00", {"-954", "-6353", "46"},  // day 3646
         "E01/125  E:      3600  1996-11-09      46\n"
         "E01/123  C:      4600  1999-08-06    -954\n"
         "E01/124  D:      9999  2014-05-18   -6353\n"},
    };
    const char* echoes[3] = {"E01/123", "E01/124", "E01/125"};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.clock);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(echoes[i]);
            run_result age = run({"--age", echoes[i]}, each.clock);
            EXPECT_EQ(age.status, 0) << age.err;
            EXPECT_EQ(age.out, std::string(each.ages[i]) + "\n");
            run_result window = run({echoes[i]}, each.clock, "text", scratch);
            EXPECT_EQ(window.status, 0) << window.err;
            const std::string shown = std::string(" ") + each.ages[i] + " Days Old ";
            EXPECT_NE(window.out.find(shown), std::string::npos) << window.out;
        }
        run_result table = run({"--echoes", "--no-header"}, each.clock);
        EXPECT_EQ(table.status, 0) << table.err;
        EXPECT_EQ(table.out, each.table);
    }
}

TEST_F(EchoTable, EachRowIsWhatTheEchoAgeCheckShows)
{
    run_result table = run({"--echoes"});
    std::istringstream lines(table.out);
    std::string line;
    std::getline(lines, line);  // the header
    int rows = 0;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string echo, drive, day, date, age;
        fields >> echo >> drive >> day >> date >> age;
        SCOPED_TRACE(line);
        EXPECT_EQ(run({"--age", echo}).out, age + "\n");
        run_result window = run({echo}, "1996-12-25 12:00:00", "text", scratch);
        EXPECT_NE(window.out.find(" " + age + " Days Old"), std::string::npos) << window.out;
        ++rows;
    }
    EXPECT_EQ(rows, 6);
}

TEST_F(EchoTable, StaleListsOnlyEchoesOlderThanTheDays)
{
    struct {
        const char* days;
        const char* echoes;  // first field of each row, nullptr: none
    } const cases[] = {
        {"0", "E07/700 E01/123 E04/400 E06/600 E02/200"},
        {"45", "E07/700 E01/123 E04/400 E06/600"},
        {"46", "E07/700 E01/123"},
        {"3609", "E07/700"},
        {"3610", nullptr},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.days);
        run_result r = run({"--echoes", "--stale", each.days});
        if (!each.echoes) {
            EXPECT_EQ(r.status, 4);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, "daycount: no echo older than 3610 days in \\MAILIN\\ on the current drive, C:, D: or E:\n");
            continue;
        }
        EXPECT_EQ(r.status, 0);
        std::istringstream lines(r.out);
        std::string line, echoes;
        std::getline(lines, line);
        EXPECT_EQ(line.rfind("ECHO ", 0), 0u) << line;
        while (std::getline(lines, line)) {
            if (!echoes.empty())
                echoes += ' ';
            echoes.append(line, 0, 7);
        }
        EXPECT_EQ(echoes, each.echoes);
    }
}

TEST_F(EchoOptions, NoControlFileAnywhereIsStatusFour)
{
    put('C', "FXXXX123.E01");
    put('D', "F3600123.X01");
    run_result r = run({"--echoes"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "daycount: no echo control file in \\MAILIN\\ on the current drive, C:, D: or E:\n");
}

TEST(EchoOptionsHelp, UsageNamesTheOptionsAndTheNothingFoundStatus)
{
    run_result r = run_daycount({.args = {"--help"}});
    EXPECT_EQ(r.status, 0);
    for (const char* mentioned : {"--age Exx/nnn [--verbose]", "--echoes [--stale DAYS]", "\n  --age Exx/nnn ",
                                  "\n  --echoes ", "\n  --stale DAYS ", "\n  4      --age, --echoes: "})
        EXPECT_NE(r.out.find(mentioned), std::string::npos) << "missing " << mentioned;
}

}  // namespace
