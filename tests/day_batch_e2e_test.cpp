// The batch file written by the real binary: /SE forms, refused names, a
// host directory that cannot take the file, a write that fails under a
// file-size limit, a directory that takes no new file, one that cannot be
// listed, a removed working directory, memory that runs out; and what a
// shared or hostile directory may put in its way: a FIFO, another user's
// symbolic link (also in a directory of that user's own), a hard link, a
// case twin of GTPATH, names planted for the temporary, a temporary of a
// killed run, control bytes in GTPATH.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// The file-size limit of this process, and so of the runs it starts, for
// the life of the guard.
class file_size_limit {
public:
    explicit file_size_limit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        set_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~file_size_limit() { setrlimit(RLIMIT_FSIZE, &saved_); }
    bool set() const { return set_; }

private:
    rlimit saved_{};
    bool set_ = false;
};

class DayBatchEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { scratch = fs::canonical(make_scratch_dir()).string(); }
    void TearDown() override
    {
        if (!copies.empty())
            remove_tree(copies);
        remove_tree(scratch);
    }

    // The run as a user without root's freedom from permissions: root runs
    // the program as nobody, from copies of it and of the clock library in
    // a fresh directory that nobody can reach (the build tree may lie where
    // nobody cannot enter, as a clone in a `mktemp -d` does).  An empty
    // result and `reason` set when that cannot be had.  `first`: shell
    // commands the user runs before the program (ending in "&& ").
    std::vector<std::string> as_ordinary_user(std::string& reason, const std::string& first = "")
    {
        if (geteuid() != 0)
            return {};
        fs::permissions(scratch, fs::perms(0755));
        copies = make_scratch_dir();
        fs::permissions(copies, fs::perms(0755));
        const std::string binary = copies + "/daycount", clock = copies + "/fake_clock.so";
        std::error_code failed;
        fs::copy_file(DAYCOUNT_BINARY, binary, failed);
        if (!failed)
            fs::copy_file(FAKE_CLOCK_LIBRARY, clock, failed);
        if (failed) {
            reason = "cannot copy the program: " + failed.message();
            return {};
        }
        fs::permissions(binary, fs::perms(0755));
        fs::permissions(clock, fs::perms(0755));
        if (!nobody_can_enter(copies) || !nobody_can_enter(scratch)) {
            reason = "user nobody cannot reach " + copies + " or " + scratch;
            return {};
        }
        // sh stands in for the program's path that follows the wrapper.
        return {"env", "LD_PRELOAD=" + clock, "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                "sh", "-c", first + "exec " + binary + " \"$@\""};
    }

    // A run with GTPATH naming `gtpath` and the clock on 25 December 1996;
    // `env`: more NAME=value pairs.
    run_result run(std::vector<std::string> args, const std::string& gtpath, const std::string& argv0 = "",
                   std::vector<std::string> wrapper = {}, const std::vector<std::string>& env = {})
    {
        run_options options;
        options.args = std::move(args);
        options.env = {"GTPATH=" + gtpath, "TZ=EST5EDT"};
        options.env.insert(options.env.end(), env.begin(), env.end());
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
    std::string copies;  // the program copied for user nobody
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
    // The line names the path as far as it was found, then the rest as
    // GTPATH gave it, quoted.
    struct {
        const char* relative;
        const char* shown;
    } const cases[] = {
        {"missing", "/missing/SETQUORB.BAT': No such file or directory"},
        {"plain", "/plain/SETQUORB.BAT': Not a directory"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.relative);
        run_result got = run({"/SE"}, scratch + "/" + each.relative);
        EXPECT_EQ(got.status, 3);
        EXPECT_NE(got.out.find("Netmail Day"), std::string::npos);
        EXPECT_EQ(got.err, "daycount: cannot write '" + scratch + each.shown + "\n");
    }
    EXPECT_EQ(entries(scratch), std::set<std::string>{"plain"});
}

// A file-size limit that stops the write part way (as a full disk would)
// is a failed write, not the end of the program by SIGXFSZ: status 3, one
// line, the old file as it was.
TEST_F(DayBatchEndToEnd, FailedWriteUnderAFileSizeLimitKeepsTheOldFile)
{
    write_file(scratch + "/SETQUORB.BAT", "old contents");
    run_result got;
    {
        file_size_limit limit(10);
        ASSERT_TRUE(limit.set());
        got = run({"/SE"}, scratch);
    }
    EXPECT_EQ(got.status, 3) << got.err;
    EXPECT_EQ(got.err, "daycount: cannot write '" + scratch + "/SETQUORB.BAT': File too large\n");
    EXPECT_NE(got.out.find("Netmail Day"), std::string::npos);
    EXPECT_EQ(read_file(scratch + "/SETQUORB.BAT"), "old contents");
    EXPECT_EQ(entries(scratch), std::set<std::string>{"SETQUORB.BAT"});
}

// A directory that takes no new file (not writable for the user who runs
// the program) gets the old file rewritten in place.
class DayBatchInPlace : public DayBatchEndToEnd {
protected:
    void SetUp() override
    {
        DayBatchEndToEnd::SetUp();
        locked = scratch + "/locked";
        fs::create_directories(locked);
        std::string reason;
        as_user = as_ordinary_user(reason);
        if (!reason.empty())
            GTEST_SKIP() << reason;
    }
    void TearDown() override
    {
        fs::permissions(locked, fs::perms(0755));
        DayBatchEndToEnd::TearDown();
    }
    void put_old_file(const std::string& bytes)
    {
        write_file(locked + "/SETQUORB.BAT", bytes);
        fs::permissions(locked + "/SETQUORB.BAT", fs::perms(0666));
        fs::permissions(locked, fs::perms(0555));
        ASSERT_EQ(stat((locked + "/SETQUORB.BAT").c_str(), &before), 0);
    }
    void expect_same_file()
    {
        struct stat after;
        ASSERT_EQ(stat((locked + "/SETQUORB.BAT").c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(entries(locked), std::set<std::string>{"SETQUORB.BAT"});
    }

    std::string locked;
    std::vector<std::string> as_user;
    struct stat before {};
};

TEST_F(DayBatchInPlace, OldFileIsRewritten)
{
    put_old_file("daycount /SE:NMAIL$\r\nSET NMAIL$=1234567\r\n");
    run_result got = run({"/SE"}, locked, "", as_user);
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(read_file(locked + "/SETQUORB.BAT"), "daycount /SE:NMAIL$\r\nSET NMAIL$=3646");
    expect_same_file();
}

// Cut short part way, the rewrite puts the old bytes back: never new lines
// over an old tail.
TEST_F(DayBatchInPlace, RewriteCutShortLeavesTheOldFile)
{
    const std::string old_bytes = "daycount /SE:OLDNAME\r\nSET OLDNAME=14000";
    put_old_file(old_bytes);
    run_result got;
    {
        file_size_limit limit(20);
        ASSERT_TRUE(limit.set());
        got = run({"/SE:NEW"}, locked, "", as_user);
    }
    EXPECT_EQ(got.status, 3) << got.err;
    EXPECT_EQ(got.err, "daycount: cannot write '" + locked + "/SETQUORB.BAT': File too large\n");
    EXPECT_EQ(read_file(locked + "/SETQUORB.BAT"), old_bytes);
    expect_same_file();
}

// A file with other names is never rewritten in place: a hard link to
// another's file, planted where the directory takes no new file, would
// have the run write through it.
TEST_F(DayBatchInPlace, FileWithOtherNamesIsRefused)
{
    const std::string other = scratch + "/someone-elses";
    write_file(other, "precious");
    fs::permissions(other, fs::perms(0666));
    fs::create_hard_link(other, locked + "/SETQUORB.BAT");
    fs::permissions(locked, fs::perms(0555));
    run_result got = run({"/SE"}, locked, "", as_user);
    EXPECT_EQ(got.status, 3);
    EXPECT_EQ(got.err, "daycount: cannot write '" + locked +
                           "/SETQUORB.BAT': the file has other names (hard links) and is never rewritten in place\n");
    EXPECT_EQ(read_file(other), "precious");
    EXPECT_EQ(entries(locked), std::set<std::string>{"SETQUORB.BAT"});
}

// A FIFO in the batch file's place once held the run for ever in open(),
// deaf to Ctrl-C; now it is refused at once.
TEST_F(DayBatchEndToEnd, FifoInThePlaceOfTheFileIsRefusedAtOnce)
{
    ASSERT_EQ(mkfifo((scratch + "/SETQUORB.BAT").c_str(), 0666), 0);
    // A run that waits on the FIFO is killed (status 137), not waited for.
    run_result got = run({"/SE"}, scratch, "", {"timeout", "-s", "KILL", "20"});
    EXPECT_EQ(got.status, 3);
    EXPECT_EQ(got.err, "daycount: cannot write '" + scratch + "/SETQUORB.BAT': Not a regular file\n");
    EXPECT_NE(got.out.find("Netmail Day"), std::string::npos);
    EXPECT_TRUE(fs::is_fifo(scratch + "/SETQUORB.BAT"));
    EXPECT_EQ(entries(scratch), std::set<std::string>{"SETQUORB.BAT"});
}

// Anyone can make the host directory under a sticky /tmp and so own it:
// a link there is followed only when it is root's or the user's, never for
// being the directory owner's.  The attacker is user nobody; root's run
// refuses the link and names it, its owner and how to run it if meant.
class DayBatchAttacked : public DayBatchEndToEnd {
protected:
    void SetUp() override
    {
        DayBatchEndToEnd::SetUp();
        std::string reason = attacker_unavailable();
        if (!reason.empty())
            GTEST_SKIP() << reason;
        fs::permissions(scratch, fs::perms(0755));
        if (!nobody_can_enter(scratch))
            GTEST_SKIP() << "user nobody cannot reach the scratch directory " << scratch;
        victim = scratch + "/victim";
        write_file(victim, "SECRET\n");
        fs::permissions(victim, fs::perms(0600));
        sticky = scratch + "/st";
        fs::create_directory(sticky);
        fs::permissions(sticky, fs::perms(01777));
    }
    std::string refusal(const std::string& file, const std::string& link) const
    {
        return "daycount: cannot write '" + file + "': the symbolic link '" + link +
               "' belongs to 'nobody', not to you or root; if it is meant, run daycount as 'nobody'\n";
    }

    std::string victim, sticky;
};

TEST_F(DayBatchAttacked, LinkInADirectoryTheAttackerMadeIsNotFollowed)
{
    ASSERT_TRUE(as_nobody("mkdir " + sticky + "/bbs && ln -s " + victim + " " + sticky + "/bbs/SETQUORB.BAT"));
    run_result got = run({"/SE"}, sticky + "/bbs");
    EXPECT_EQ(got.status, 3);
    EXPECT_EQ(got.err, refusal(sticky + "/bbs/SETQUORB.BAT", sticky + "/bbs/SETQUORB.BAT"));
    EXPECT_NE(got.out.find("Netmail Day"), std::string::npos);
    EXPECT_EQ(read_file(victim), "SECRET\n");
    EXPECT_TRUE(fs::is_symlink(sticky + "/bbs/SETQUORB.BAT"));
    EXPECT_EQ(entries(sticky + "/bbs"), std::set<std::string>{"SETQUORB.BAT"});
}

// GTPATH's last part matched ignoring case by the attacker's link to a
// directory of the attacker's.
TEST_F(DayBatchAttacked, LinkFoundIgnoringCaseOnTheWayIsNotFollowed)
{
    ASSERT_TRUE(as_nobody("mkdir " + sticky + "/mine && ln -s " + victim + " " + sticky +
                          "/mine/SETQUORB.BAT && ln -s " + sticky + "/mine " + sticky + "/bbs"));
    run_result got = run({"/SE"}, sticky + "/BBS");
    EXPECT_EQ(got.status, 3);
    EXPECT_EQ(got.err, refusal(sticky + "/BBS/SETQUORB.BAT", sticky + "/bbs"));
    EXPECT_EQ(read_file(victim), "SECRET\n");
    EXPECT_EQ(entries(sticky + "/mine"), std::set<std::string>{"SETQUORB.BAT"});
}

// A link that is root's own, in the attacker's directory, is root's
// choice: followed.
TEST_F(DayBatchAttacked, RootsOwnLinkIsFollowedWhoeverOwnsTheDirectory)
{
    ASSERT_TRUE(as_nobody("mkdir " + sticky + "/bbs"));
    fs::create_directory(scratch + "/real");
    fs::create_symlink(scratch + "/real/SETQUORB.BAT", sticky + "/bbs/SETQUORB.BAT");
    run_result got = run({"/SE"}, sticky + "/bbs");
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(read_file(scratch + "/real/SETQUORB.BAT"), "daycount /SE:NMAIL$\r\nSET NMAIL$=3646");
}

// Names planted ahead for the temporary (here FIFOs named for the run's
// own pid, as the older names went: the shell that plants them becomes the
// run) never make it fail.
TEST_F(DayBatchEndToEnd, NamesPlantedForTheTemporaryNeverMakeTheRunFail)
{
    write_file(scratch + "/SETQUORB.BAT", "old");
    const std::string plant = "i=1; while [ $i -le 100 ]; do mkfifo \"$1/.SETQUORB.BAT.$$-$i\" || exit 99; "
                              "i=$((i + 1)); done; shift; exec \"$@\"";
    // The program and its arguments follow the directory.
    run_result got = run({"/SE"}, scratch, "", {"sh", "-c", plant, "sh", scratch});
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(read_file(scratch + "/SETQUORB.BAT"), "daycount /SE:NMAIL$\r\nSET NMAIL$=3646");
    EXPECT_EQ(entries(scratch).size(), 101u) << "the planted FIFOs and the file";
}

// GTPATH is looked up as written: another's upper-case twin of the
// directory never takes the file; a name that only case twins match is
// refused, naming them.
TEST_F(DayBatchEndToEnd, GtpathIsLookedUpAsWrittenBeforeItsCaseTwins)
{
    fs::create_directories(scratch + "/x/bbs");
    fs::create_directories(scratch + "/x/BBS");
    run_result got = run({"/SE"}, scratch + "/x/bbs");
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(read_file(scratch + "/x/bbs/SETQUORB.BAT"), "daycount /SE:NMAIL$\r\nSET NMAIL$=3646");
    EXPECT_TRUE(fs::is_empty(scratch + "/x/BBS"));

    got = run({"/SE"}, scratch + "/x/Bbs");
    EXPECT_EQ(got.status, 3);
    EXPECT_EQ(got.err, "daycount: cannot write '" + scratch + "/x/Bbs/SETQUORB.BAT': more than one name in '" +
                           scratch + "/x' matches 'Bbs' ignoring case\n");
    EXPECT_EQ(entries(scratch + "/x/bbs"), std::set<std::string>{"SETQUORB.BAT"});
    EXPECT_TRUE(fs::is_empty(scratch + "/x/BBS"));
}

// A run killed at the wrong moment (SIGKILL) leaves a temporary of the
// batch file; the next run removes it, but never one that a live run holds.
TEST_F(DayBatchEndToEnd, TemporaryOfAKilledRunIsRemovedByTheNext)
{
    write_file(scratch + "/SETQUORB.BAT", "old");
    write_file(scratch + "/.SETQUORB.BAT.4242-1", "daycount /SE:NMAIL$\r\nSET");  // an older run's form
    write_file(scratch + "/.SETQUORB.BAT.Qw3rTy7uI9oP", "daycount /SE:NMAIL$\r\n");
    write_file(scratch + "/.SETQUORB.BAT.4343-1", "a live run's");
    int held = open((scratch + "/.SETQUORB.BAT.4343-1").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    run_result got = run({"/SE"}, scratch);
    close(held);
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(read_file(scratch + "/SETQUORB.BAT"), "daycount /SE:NMAIL$\r\nSET NMAIL$=3646");
    EXPECT_EQ(entries(scratch), (std::set<std::string>{"SETQUORB.BAT", ".SETQUORB.BAT.4343-1"}));
}

// With the working directory removed, GTPATH=. names nothing, nor does
// a GTPATH on a drive mapped relative to it: refused, never the file
// system's root.  As user nobody (who cannot write the root either, should
// the run go there after all).
TEST_F(DayBatchEndToEnd, RelativeGtpathWithTheWorkingDirectoryRemovedIsRefused)
{
    const std::string gone = scratch + "/gone";
    const std::string first = "mkdir '" + gone + "' && cd '" + gone + "' && rmdir '" + gone + "' && ";
    std::vector<std::string> wrapper = {"sh", "-c", first + "exec \"$0\" \"$@\""};
    if (geteuid() == 0) {
        std::string reason;
        wrapper = as_ordinary_user(reason, first);
        if (!reason.empty())
            GTEST_SKIP() << reason;
        fs::permissions(scratch, fs::perms(0777));
    }
    struct {
        const char* gtpath;
        const char* drive;  // a mapping, or empty
        const char* named;  // the file, in the message
    } const cases[] = {
        {".", "", ".\\SETQUORB.BAT"},
        {"D:\\", "DAYCOUNT_DRIVE_D=.", "D:\\SETQUORB.BAT"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.gtpath);
        std::vector<std::string> env;
        if (*each.drive)
            env.emplace_back(each.drive);
        run_result got = run({"/SE"}, each.gtpath, "", wrapper, env);
        EXPECT_EQ(got.status, 3);
        EXPECT_EQ(got.err, std::string("daycount: cannot write '") + each.named +
                               "': the working directory no longer exists\n");
        EXPECT_NE(got.out.find("Netmail Day"), std::string::npos);
        EXPECT_FALSE(fs::exists("/SETQUORB.BAT"));
        EXPECT_FALSE(fs::exists(gone));
    }
}

// A host directory that may be searched but not listed (mode 333): the
// name as written is the file's, as the case rule cannot look further.
// Root lists anything, so the run is nobody's.
TEST_F(DayBatchEndToEnd, HostDirectoryThatCannotBeListedTakesTheFile)
{
    std::string reason;
    std::vector<std::string> as_user = as_ordinary_user(reason);
    if (!reason.empty())
        GTEST_SKIP() << reason;
    const std::string host = scratch + "/w333";
    fs::create_directory(host);
    fs::permissions(host, fs::perms(0333));
    run_result got = run({"/SE"}, host, "", as_user);
    fs::permissions(host, fs::perms(0755));
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(read_file(host + "/SETQUORB.BAT"), "daycount /SE:NMAIL$\r\nSET NMAIL$=3646");
    EXPECT_EQ(entries(host), std::set<std::string>{"SETQUORB.BAT"});
}

// Memory that runs out (no room for a directory's listing) is status 1 and
// "memory exhausted", after the window, not a batch file that could not
// be written.
TEST_F(DayBatchEndToEnd, MemoryThatRunsOutIsStatus1)
{
    run_options options;
    options.args = {"/SE"};
    options.env = {"GTPATH=" + scratch, "TZ=EST5EDT", "FAIL_OPENDIR=1"};
    options.fake_clock = christmas_1996;
    options.preload = {FAILING_CALLS_LIBRARY};
    run_result got = run_daycount(options);
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.err, "daycount: memory exhausted\n");
    EXPECT_NE(got.out.find("Netmail Day"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(scratch));
}

// Control bytes in GTPATH (a sequence that retitles the terminal) never
// reach standard error raw.
TEST_F(DayBatchEndToEnd, ControlBytesInGtpathAreQuotedInTheMessage)
{
    run_result got = run({"/SE"}, scratch + "/\x1b]0;owned\x07");
    EXPECT_EQ(got.status, 3);
    EXPECT_EQ(got.err, "daycount: cannot write '" + scratch +
                           "/'$'\\033'']0;owned'$'\\a''/SETQUORB.BAT': No such file or directory\n");
    EXPECT_EQ(got.err.find_first_of("\x1b\x07"), std::string::npos);
}

}  // namespace
