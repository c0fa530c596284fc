// The batch file written by the real binary: /SE forms, refused names, a
// host directory that cannot take the file, a write that fails, a directory
// that takes no new file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/run_binary.h"

namespace {

namespace fs = std::filesystem;

const char* const christmas_1996 = "1996-12-25 12:00:00";  // netmail day 3646

std::string upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

class DayBatchEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { scratch = fs::canonical(make_scratch_dir()).string(); }
    void TearDown() override { remove_tree(scratch); }

    // A run with GTPATH naming `gtpath` and the clock on 25 December 1996.
    run_result run(std::vector<std::string> args, const std::string& gtpath, const std::string& argv0 = "",
                   std::vector<std::string> wrapper = {})
    {
        run_options options;
        options.args = std::move(args);
        options.env = {"GTPATH=" + gtpath, "TZ=EST5EDT"};
        options.argv0 = argv0;
        options.fake_clock = christmas_1996;
        options.wrapper = std::move(wrapper);
        return run_daycount(options);
    }
    std::set<std::string> entries(const std::string& directory) const
    {
        std::set<std::string> names;
        for (const auto& each : fs::directory_iterator(directory))
            names.insert(each.path().filename().string());
        return names;
    }

    std::string scratch;
};

TEST_F(DayBatchEndToEnd, WritesTheFileIntoGtpathGivenInAnotherCase)
{
    run_result got = run({"/SE"}, upper(scratch), "C:\\UTIL\\DAYCOUNT.EXE");
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(read_file(scratch + "/SETQUORB.BAT"), "DAYCOUNT.EXE /SE:NMAIL$\r\nSET NMAIL$=3646");
    EXPECT_NE(got.out.find("Netmail Day"), std::string::npos);
    EXPECT_NE(got.out.find("3646"), std::string::npos);
    EXPECT_EQ(got.err, "");
}

TEST_F(DayBatchEndToEnd, SeFormsChooseTheVariableName)
{
    struct {
        const char* argument;
        const char* expected;
    } const cases[] = {
        {"/se:today", "daycount /SE:TODAY\r\nSET TODAY=3646"},
        {"/SE:", "daycount /SE:NMAIL$\r\nSET NMAIL$=3646"},
        {"/SEX", "daycount /SE:NMAIL$\r\nSET NMAIL$=3646"},
        {"-se", "daycount /SE:NMAIL$\r\nSET NMAIL$=3646"},
        {"-SE:a_b.c", "daycount /SE:A_B.C\r\nSET A_B.C=3646"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.argument);
        fs::remove(scratch + "/SETQUORB.BAT");
        run_result got = run({each.argument}, scratch, "/usr/local/bin/daycount");
        EXPECT_EQ(got.status, 0) << got.err;
        EXPECT_EQ(read_file(scratch + "/SETQUORB.BAT"), each.expected);
    }
}

TEST_F(DayBatchEndToEnd, RefusedNamesWriteNothingAndExit2)
{
    write_file(scratch + "/SETQUORB.BAT", "kept");
    const std::string forty(40, 'N');
    for (std::string name : {"A&DEL", "X|Y", "A B", "%PATH%", "A>B", forty.c_str()}) {
        SCOPED_TRACE(name);
        run_result got = run({"/SE:" + name}, scratch);
        EXPECT_EQ(got.status, 2);
        EXPECT_EQ(entries(scratch), std::set<std::string>{"SETQUORB.BAT"});
        EXPECT_EQ(read_file(scratch + "/SETQUORB.BAT"), "kept");
    }
}

TEST_F(DayBatchEndToEnd, HostDirectoryThatCannotTakeTheFileExits3AfterTheWindow)
{
    write_file(scratch + "/plain", "x");
    // GTPATH is taken in upper case: the line names the path as far as it
    // was found, then the rest as the program looked for it.
    struct {
        const char* relative;
        const char* shown;
    } const cases[] = {
        {"missing", "/MISSING/SETQUORB.BAT: No such file or directory"},
        {"plain", "/plain/SETQUORB.BAT: Not a directory"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.relative);
        run_result got = run({"/SE"}, scratch + "/" + each.relative);
        EXPECT_EQ(got.status, 3);
        EXPECT_NE(got.out.find("Netmail Day"), std::string::npos);
        EXPECT_EQ(got.err, "daycount: cannot write " + scratch + each.shown + "\n");
    }
    EXPECT_EQ(entries(scratch), std::set<std::string>{"plain"});
}

TEST_F(DayBatchEndToEnd, FailedWriteKeepsTheOldFile)
{
    // No file may grow beyond 0 bytes: the write fails with EFBIG, as a full
    // disk fails it.
    write_file(scratch + "/SETQUORB.BAT", "old contents");
    run_result got = run({"/SE"}, scratch, "", {"sh", "-c", "trap '' XFSZ; ulimit -f 0; exec \"$0\" \"$@\""});
    EXPECT_EQ(got.status, 3);
    EXPECT_NE(got.err.find("cannot write " + scratch + "/SETQUORB.BAT: File too large"), std::string::npos)
        << got.err;
    EXPECT_NE(got.out.find("Netmail Day"), std::string::npos);
    EXPECT_EQ(read_file(scratch + "/SETQUORB.BAT"), "old contents");
    EXPECT_EQ(entries(scratch), std::set<std::string>{"SETQUORB.BAT"});
}

TEST_F(DayBatchEndToEnd, DirectoryThatTakesNoNewFileGetsTheOldOneRewritten)
{
    // Not writable for the user who runs it (root ignores permissions, so
    // root runs the program as nobody).
    std::string locked = scratch + "/locked";
    fs::create_directories(locked);
    write_file(locked + "/SETQUORB.BAT", "daycount /SE:NMAIL$\r\nSET NMAIL$=1234567\r\n");
    fs::permissions(scratch, fs::perms(0755));
    fs::permissions(locked + "/SETQUORB.BAT", fs::perms(0666));
    fs::permissions(locked, fs::perms(0555));
    std::vector<std::string> as_user;
    if (geteuid() == 0)
        as_user = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    struct stat before;
    ASSERT_EQ(stat((locked + "/SETQUORB.BAT").c_str(), &before), 0);

    run_result got = run({"/SE"}, locked, "", as_user);
    fs::permissions(locked, fs::perms(0755));
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(read_file(locked + "/SETQUORB.BAT"), "daycount /SE:NMAIL$\r\nSET NMAIL$=3646");
    struct stat after;
    ASSERT_EQ(stat((locked + "/SETQUORB.BAT").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(entries(locked), std::set<std::string>{"SETQUORB.BAT"});
}

}  // namespace
