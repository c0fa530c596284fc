// write_day_batch in-process: the file's exact bytes, the host directory
// found as written (ignoring case only where one entry alone matches),
// replacement of an existing file, the failure line (outside bytes quoted)
// and status; and the /SE: name check.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include <daycount/platform/system.h>

#include "app/day_batch.h"
#include "app/day_state.h"
#include "app/exit_status.h"
#include "app/report.h"
#include "platform/core/process.h"
#include "support/app_fixture.h"
#include "support/run_binary.h"

namespace {

namespace fs = std::filesystem;

// Changes ASCII letters only, whatever the locale, so digits, slashes and bytes above 0x7F pass
// through as they are: "/tmp/a1" becomes "/TMP/A1". The text is taken by value, so the caller's
// string keeps its case.
std::string upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The tests call write_day_batch directly, so whatever it reads must be put into the_day first:
// set_host_dir gives the directory and netmail_day the number. Its result comes back three ways:
// the status, the files below scratch and the text from sys_reported.
class DayBatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        day_state_reset();
        sys_forget_reports();
        // canonical resolves symbolic links and needs the directory to exist. The expected paths
        // in the failure lines are built from this one absolute spelling.
        scratch = fs::canonical(make_scratch_dir()).string();
        // A mapping of drive C left in the caller's environment would take part in the tests with
        // C: paths, so it goes before and after each test.
        unsetenv("DAYCOUNT_DRIVE_C");
    }
    void TearDown() override
    {
        day_state_reset();
        sys_forget_reports();
        unsetenv("DAYCOUNT_DRIVE_C");
        remove_tree(scratch);
    }

    // host_dir as the start-up leaves it, owned by the record, and GTPATH's
    // own form in the same block: `as_written`, else `directory` itself.
    static void set_host_dir(const std::string& directory, const std::string& as_written = "")
    {
        // Frees the block of an earlier call, since some tests set the directory several times.
        // host_dir_as_written points into the same block, so it is never freed on its own.
        mem_free(the_day.host_dir);
        const std::string& written = as_written.empty() ? directory : as_written;
        // Both strings count with their terminators: "C:\X\" twice takes 5 + 1 + 5 + 1 = 12 bytes.
        const size_t size = directory.size() + 1 + written.size() + 1;
        auto* copy = static_cast<char*>(mem_alloc_far(static_cast<uint32_t>(size)));
        std::memcpy(copy, directory.c_str(), directory.size() + 1);
        the_day.host_dir = copy;
        // The second string starts just past the first one's terminator, at offset 6 for a
        // directory of five bytes.
        the_day.host_dir_as_written = copy + directory.size() + 1;
        std::memcpy(the_day.host_dir_as_written, written.c_str(), written.size() + 1);
    }
    static std::string quoted(const std::string& text) { return "'" + text + "'"; }
    // The scratch directory as GTPATH gives it after the start-up: upper
    // case, ending in a backslash.
    std::string gtpath_form(const std::string& relative = "") const
    {
        // The scratch part is upper-cased too: "/tmp/x" with "bbs" gives "/TMP/X/BBS\". Such a
        // path reaches the real directory only when names are matched ignoring case.
        return upper(scratch + (relative.empty() ? "" : "/" + relative)) + "\\";
    }
    // Lists the names directly in scratch, not those in its subdirectories. Comparing the whole
    // set also shows a temporary file left behind or a second file whose name differs only in
    // case.
    std::set<std::string> entries() const
    {
        std::set<std::string> names;
        for (const auto& each : fs::directory_iterator(scratch))
            names.insert(each.path().filename().string());
        return names;
    }

    std::string scratch;
};

TEST_F(DayBatch, WritesTheTwoLinesExactly)
{
    set_host_dir(gtpath_form());
    the_day.netmail_day = 3646;
    ASSERT_EQ(write_day_batch("C:\\UTIL\\DAYCOUNT.EXE", "NMAIL$"), 0);
    std::string bytes = read_file(scratch + "/SETQUORB.BAT");
    EXPECT_EQ(bytes, "DAYCOUNT.EXE /SE:NMAIL$\r\nSET NMAIL$=3646");
    EXPECT_EQ(bytes.size(), 23u + 2u + 15u);
    EXPECT_STREQ(sys_reported(), "");
}

// The program name is what follows the last slash or backslash, even when a path mixes both:
// "D:\BBS/Tools\day-count.program" gives "day-count.program". A null or empty path falls back to
// "daycount". The day may be zero or negative and is written in plain decimal.
TEST_F(DayBatch, NamesTheProgramByItsFileNameAndTheVariableTwice)
{
    struct {
        const char* program;
        const char* variable;
        int32_t day;
        const char* expected;
    } const cases[] = {
        {"/usr/bin/daycount", "TODAY", 3646, "daycount /SE:TODAY\r\nSET TODAY=3646"},
        {"C:\\UTIL\\DAYCOUNT.EXE", "NMAIL$", -1, "DAYCOUNT.EXE /SE:NMAIL$\r\nSET NMAIL$=-1"},
        {"./build/release/daycount", "NMAIL$", 0, "daycount /SE:NMAIL$\r\nSET NMAIL$=0"},
        {"D:\\BBS/Tools\\day-count.program", "X", -2556, "day-count.program /SE:X\r\nSET X=-2556"},
        {nullptr, "NMAIL$", 3646, "daycount /SE:NMAIL$\r\nSET NMAIL$=3646"},
        {"", "NMAIL$", 3646, "daycount /SE:NMAIL$\r\nSET NMAIL$=3646"},
    };
    set_host_dir(gtpath_form());
    for (const auto& each : cases) {
        SCOPED_TRACE(each.expected);
        the_day.netmail_day = each.day;
        ASSERT_EQ(write_day_batch(each.program, each.variable), 0);
        EXPECT_EQ(read_file(scratch + "/SETQUORB.BAT"), each.expected);
    }
    // Six writes leave one file, so each replaced the one before it and left nothing beside it.
    EXPECT_EQ(entries(), std::set<std::string>{"SETQUORB.BAT"});
}

TEST_F(DayBatch, ReplacesAnExistingLowerCaseFile)
{
    // The old content has 49 bytes and the new one 36, so writing over it without cutting the rest
    // would leave a visible tail.
    write_file(scratch + "/setquorb.bat", "daycount /SE:LONGERNAME\r\nSET LONGERNAME=1234567\r\n");
    set_host_dir(gtpath_form());
    the_day.netmail_day = 3646;
    ASSERT_EQ(write_day_batch("daycount", "NMAIL$"), 0);
    // The file keeps its lower-case name. A separate SETQUORB.BAT would leave two entries that DOS
    // cannot tell apart.
    EXPECT_EQ(entries(), std::set<std::string>{"setquorb.bat"});
    EXPECT_EQ(read_file(scratch + "/setquorb.bat"), "daycount /SE:NMAIL$\r\nSET NMAIL$=3646");
}

TEST_F(DayBatch, HostDirectoryOnAMappedDriveAndOfAnyLength)
{
    std::string deep = "Bbs/" + std::string(60, 'd') + "/" + std::string(60, 'e');
    fs::create_directories(scratch + "/" + deep);
    setenv("DAYCOUNT_DRIVE_C", scratch.c_str(), 1);
    // The path mixes both separators and has 3 + 125 + 1 = 129 bytes. The directory on disk is
    // "Bbs/ddd.../eee...", so each part has to be found ignoring case below the mapped drive.
    set_host_dir(upper("C:\\" + deep) + "\\");
    ASSERT_GT(std::strlen(the_day.host_dir), 100u);
    the_day.netmail_day = 7;
    ASSERT_EQ(write_day_batch("daycount", "N"), 0);
    EXPECT_EQ(read_file(scratch + "/" + deep + "/SETQUORB.BAT"), "daycount /SE:N\r\nSET N=7");
}

TEST_F(DayBatch, UnwritableHostDirectoryReportsOneLineAndStatus3)
{
    write_file(scratch + "/plain", "x");
    struct {
        const char* relative;  // the host directory below the scratch one
        const char* shown;     // the path the line names
        int error;
    } const cases[] = {
        {"missing", "/missing/SETQUORB.BAT", ENOENT},
        {"plain", "/plain/SETQUORB.BAT", ENOTDIR},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.relative);
        // Each case is compared with the whole report, so the line of the case before must be
        // gone.
        sys_forget_reports();
        // The directory is given in its real case here, and the expected line shows that case with
        // the closing backslash turned into a slash.
        set_host_dir(scratch + "/" + each.relative + "\\");
        EXPECT_EQ(write_day_batch("daycount", "NMAIL$"), exit_not_written);
        EXPECT_EQ(std::string(sys_reported()), "daycount: cannot write " + quoted(scratch + each.shown) + ": " +
                                                   std::strerror(each.error) + "\n");
    }
    // A failed write creates nothing, neither the missing directory nor a temporary file, and
    // leaves the plain file's content alone.
    EXPECT_EQ(entries(), std::set<std::string>{"plain"});
    EXPECT_EQ(read_file(scratch + "/plain"), "x");
}

TEST_F(DayBatch, HostDirectoryLongerThanTheHostTakesReportsNameTooLong)
{
    const std::string too_long = std::string(": ") + std::strerror(ENAMETOOLONG) + "\n";
    // A component longer than a host name: the line names the host path.
    const std::string component(300, 'd');
    // Linux file systems commonly allow 255 bytes in one name, so 300 fails although the whole
    // path is still short enough.
    set_host_dir(scratch + "/" + component + "\\");
    EXPECT_EQ(write_day_batch("daycount", "N"), exit_not_written);
    EXPECT_EQ(std::string(sys_reported()),
              "daycount: cannot write " + quoted(scratch + "/" + component + "/SETQUORB.BAT") + too_long);

    // Longer than a host path: nothing is cut to fit and written; the line
    // (cut to the report's length) names the directory as given.
    sys_forget_reports();
    // Linux takes paths of up to 4096 bytes, and 5000 in one component passes that as well.
    const std::string directory = scratch + "/" + std::string(5000, 'p') + "\\";
    set_host_dir(directory);
    EXPECT_EQ(write_day_batch("daycount", "N"), exit_not_written);
    const std::string reported = sys_reported();
    // An empty report would match any prefix in the comparison below, so a minimum length is asked
    // for first.
    ASSERT_GT(reported.size(), 100u);
    EXPECT_EQ(reported, ("daycount: cannot write '" + directory).substr(0, reported.size()));
    EXPECT_TRUE(entries().empty());
}

TEST_F(DayBatch, GoesIntoTheDirectoryAsWrittenNeverItsUpperCaseTwin)
{
    // GTPATH=<scratch>/bbs while another has made <scratch>/BBS.
    fs::create_directories(scratch + "/bbs");
    fs::create_directories(scratch + "/BBS");
    // The upper-case form names the wrong directory exactly, so a lookup by host_dir alone would
    // write into BBS. The form as written has to win.
    set_host_dir(gtpath_form("bbs"), scratch + "/bbs\\");
    the_day.netmail_day = 3646;
    ASSERT_EQ(write_day_batch("daycount", "NMAIL$"), 0);
    EXPECT_EQ(read_file(scratch + "/bbs/SETQUORB.BAT"), "daycount /SE:NMAIL$\r\nSET NMAIL$=3646");
    EXPECT_TRUE(fs::is_empty(scratch + "/BBS"));
}

TEST_F(DayBatch, DirectoryNamedOnlyByCaseTwinsIsRefusedNamingThem)
{
    fs::create_directories(scratch + "/bbs");
    fs::create_directories(scratch + "/BBS");
    // "Bbs" equals neither entry exactly and matches both ignoring case, so there is no ground for
    // choosing one. The write is refused and both stay empty.
    set_host_dir(gtpath_form("Bbs"), scratch + "/Bbs\\");
    EXPECT_EQ(write_day_batch("daycount", "NMAIL$"), exit_not_written);
    EXPECT_EQ(std::string(sys_reported()), "daycount: cannot write " + quoted(scratch + "/Bbs/SETQUORB.BAT") +
                                               ": more than one name in " + quoted(scratch) +
                                               " matches 'Bbs' ignoring case\n");
    EXPECT_TRUE(fs::is_empty(scratch + "/bbs"));
    EXPECT_TRUE(fs::is_empty(scratch + "/BBS"));
}

TEST_F(DayBatch, OutsideBytesInTheFailureLineAreQuoted)
{
    // A title-setting sequence in GTPATH, and bytes that are no UTF-8.
    const std::string hostile = scratch + "/\x1b]0;owned\x07\xff";
    set_host_dir(upper(hostile) + "\\", hostile + "\\");
    EXPECT_EQ(write_day_batch("daycount", "NMAIL$"), exit_not_written);
    const std::string line = sys_reported();
    // The quoting is the shell's: printable runs stand in plain quotes and other bytes in $'...'
    // as escapes, so 0x1B becomes \033, 0x07 becomes \a and 0xFF becomes \377. Pasted into a shell
    // that knows this form, it gives the original bytes again.
    EXPECT_EQ(line, "daycount: cannot write '" + scratch + "/'$'\\033'']0;owned'$'\\a\\377''/SETQUORB.BAT': " +
                        std::strerror(ENOENT) + "\n");
    // Only the closing newline may lie outside printable ASCII. The cast through unsigned char
    // makes a failing 0xFF print as 255 and not as -1.
    for (char c : line)
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << static_cast<int>(static_cast<unsigned char>(c));
}

TEST(DayBatchName, AcceptsOnlyNamesThatCannotChangeTheBatchFile)
{
    // 29 characters is the longest name accepted; the list of refused names below has one of 30.
    const std::string longest(29, 'N');
    for (const char* name : {"NMAIL$", "A", "TODAY", "A_B#C@D-E.F!G~H", "9", "$", longest.c_str()}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(day_variable_name_ok(name));
    }
    const std::string too_long(30, 'N');
    // Most of these characters mean something to the command interpreter: & and | join commands, <
    // and > redirect, % expands a variable, and = ends the name in SET. A CR or LF would begin a
    // new line in the batch file. Letters outside ASCII are refused as well.
    for (const char* name : {"", "A&DEL", "X|Y", "A B", "%PATH%", "A>B", "A<B", "A^B", "A\"B", "A=B", "A;B",
                             "A,B", "A:B", "A\\B", "A/B", "A*B", "A?B", "A\rB", "A\nB", "A\tB", "\xC9T\xC9",
                             too_long.c_str()}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(day_variable_name_ok(name));
    }
    EXPECT_FALSE(day_variable_name_ok(nullptr));
}

}  // namespace
