// File search and text files on a scratch drive C: wildcards, case, order,
// attributes; CR LF, replacement through a temporary, the old file kept on
// failure, modes, symbolic links, in-place rewriting.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/system.h"
#include "support/drive_map.h"
#include "support/run_binary.h"

namespace {

namespace fs = std::filesystem;

// A scratch directory as drive C (the only drive mapped), the working
// directory inside it; both put back afterwards.
class drive_c_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = fs::canonical(make_scratch_dir()).string();
        drives.save();
        drive_map_guard::map('C', scratch);
        fs::current_path(scratch);
    }
    void TearDown() override
    {
        drives.restore();
        remove_tree(scratch);
    }

    std::string at(const std::string& relative) const { return scratch + "/" + relative; }

    // The names in a directory, hidden ones included.
    std::set<std::string> entries(const std::string& relative = "") const
    {
        std::set<std::string> names;
        for (const auto& each : fs::directory_iterator(at(relative)))
            names.insert(each.path().filename().string());
        return names;
    }

    std::string scratch;
    drive_map_guard drives;
};

// ---- file search ----------------------------------------------------------

class FilesFind : public drive_c_test {
protected:
    void SetUp() override
    {
        drive_c_test::SetUp();
        fs::create_directories(at("MailIn/F9999123.E01"));  // a directory
        for (const char* name : {"F3700123.E01", "f3500123.e01", "F3600123.E01", "F3600999.E01", "F360123.E01",
                                 "F3600123.E01.saved"})
            write_file(at("MailIn/") + name, "x");
        fs::create_symlink("F3600123.E01", at("MailIn/F3800123.E01"));
        fs::create_symlink("gone", at("MailIn/F3900123.E01"));
    }

    // Every name the search returns, first to last.
    static std::vector<std::string> all(const char* pattern, int attributes = 0)
    {
        std::vector<std::string> names;
        find_result found;
        for (int got = sys_find_first(pattern, found, attributes); got == 0; got = sys_find_next(found))
            names.emplace_back(found.name);
        return names;
    }
};

TEST_F(FilesFind, QuestionMarksIgnoreCaseInByteOrderRegularFilesOnly)
{
    // The directory and the dangling link are no regular files; the link to
    // a regular file is one.
    const std::vector<std::string> expected = {"F3600123.E01", "F3700123.E01", "F3800123.E01", "f3500123.e01"};
    EXPECT_EQ(all("C:\\MAILIN\\F????123.E01"), expected);
    EXPECT_EQ(all("c:/mailin/f????123.e01"), expected);
    EXPECT_EQ(all("\\MailIn\\F????123.E01"), expected);  // the current drive
    EXPECT_EQ(all(("/" + scratch + "/MAILIN/F????123.E01").c_str()), expected);
}

TEST_F(FilesFind, DirectoryAttributeAddsDirectories)
{
    const std::vector<std::string> expected = {"F3600123.E01", "F3700123.E01", "F3800123.E01", "F9999123.E01",
                                               "f3500123.e01"};
    EXPECT_EQ(all("C:\\MAILIN\\F????123.E01", dc_find_directory), expected);
}

TEST_F(FilesFind, QuestionMarkIsExactlyOneCharacterAndLongNamesAreSkipped)
{
    // "F????123.E01" above does not take "F360123.E01"; this takes only it.
    EXPECT_EQ(all("C:\\MAILIN\\F???123.E01"), (std::vector<std::string>{"F360123.E01"}));
    EXPECT_EQ(all("C:\\MAILIN\\F?????123.E01"), std::vector<std::string>{});
    // "F3600123.E01.saved" matches but is longer than 12 characters.
    EXPECT_EQ(all("C:\\MAILIN\\F3600123.E01*"), (std::vector<std::string>{"F3600123.E01"}));
    EXPECT_EQ(all("C:\\MAILIN\\*9*"), (std::vector<std::string>{"F3600999.E01"}));
}

TEST_F(FilesFind, MissingDriveOrDirectoryFindsNothingAndEndsTheOldSearch)
{
    find_result found;
    ASSERT_EQ(sys_find_first("C:\\MAILIN\\F????123.E01", found, 0), 0);
    for (const char* pattern : {"C:\\NOPE\\F????123.E01", "D:\\MAILIN\\F????123.E01", "C:\\MAILIN\\",
                                "C:\\MAILIN\\F3600123.E01\\X", "C:\\MAILIN\\X????123.E01"}) {
        SCOPED_TRACE(pattern);
        EXPECT_EQ(sys_find_first(pattern, found, 0), -1);
        EXPECT_EQ(sys_find_next(found), -1);
    }
}

// ---- text files -----------------------------------------------------------

class FilesText : public drive_c_test {
protected:
    // Writes `text` to the DOS path `name` and closes; the close's result.
    static int write_text(const char* name, const std::string& text)
    {
        dc_text_file* file = file_create(name);
        if (!file)
            return -2;
        file_printf(file, "%s", text.c_str());
        return file_close(file);
    }
};

TEST_F(FilesText, LineFeedsBecomeCrLf)
{
    ASSERT_EQ(write_text("C:\\OUT.TXT", "a\nb\n\nc"), 0);
    EXPECT_EQ(read_file(at("OUT.TXT")), "a\r\nb\r\n\r\nc");

    // Longer than any fixed formatting buffer.
    std::string line(1000, 'x');
    dc_text_file* file = file_create("C:\\OUT.TXT");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file_printf(file, "%s\n%d\n", line.c_str(), -12), 1005);
    ASSERT_EQ(file_close(file), 0);
    EXPECT_EQ(read_file(at("OUT.TXT")), line + "\r\n-12\r\n");
}

TEST_F(FilesText, ReplacesALongerOldFileAndLeavesNoTemporary)
{
    write_file(at("out.txt"), std::string(5000, 'o'));
    ASSERT_EQ(write_text("C:\\OUT.TXT", "new"), 0);
    // The existing entry's name is kept: still one file.
    EXPECT_EQ(entries(), std::set<std::string>{"out.txt"});
    EXPECT_EQ(read_file(at("out.txt")), "new");
}

TEST_F(FilesText, OldFileStaysUntilTheClose)
{
    write_file(at("OUT.TXT"), "old");
    dc_text_file* file = file_create("C:\\OUT.TXT");
    ASSERT_NE(file, nullptr);
    std::string chunk(1000, 'n');
    for (int i = 0; i < 200; ++i)  // well past what is held in memory
        ASSERT_GT(file_printf(file, "%s", chunk.c_str()), 0);
    EXPECT_EQ(read_file(at("OUT.TXT")), "old");
    ASSERT_EQ(file_close(file), 0);
    EXPECT_EQ(read_file(at("OUT.TXT")).size(), 200000u);
    EXPECT_EQ(entries(), std::set<std::string>{"OUT.TXT"});
}

TEST_F(FilesText, KeepsTheOldFilesModeAndANewFileGetsTheUmasks)
{
    write_file(at("OLD.TXT"), "old");
    fs::permissions(at("OLD.TXT"), fs::perms(0640));
    ASSERT_EQ(write_text("C:\\OLD.TXT", "new"), 0);
    EXPECT_EQ(fs::status(at("OLD.TXT")).permissions(), fs::perms(0640));

    mode_t mask = umask(027);
    int written = write_text("C:\\NEW.TXT", "new");
    umask(mask);
    ASSERT_EQ(written, 0);
    EXPECT_EQ(fs::status(at("NEW.TXT")).permissions(), fs::perms(0640));
}

TEST_F(FilesText, WritesThroughASymbolicLinkToItsTarget)
{
    fs::create_directories(at("real"));
    fs::create_directories(at("bbs"));
    write_file(at("real/target.bat"), "old and longer");
    fs::permissions(at("real/target.bat"), fs::perms(0600));
    fs::create_symlink("../real/target.bat", at("bbs/SETQUORB.BAT"));
    fs::create_symlink("../real/new.bat", at("bbs/DANGLING.BAT"));

    ASSERT_EQ(write_text("C:\\BBS\\setquorb.bat", "new"), 0);
    EXPECT_TRUE(fs::is_symlink(at("bbs/SETQUORB.BAT")));
    EXPECT_EQ(read_file(at("real/target.bat")), "new");
    EXPECT_EQ(fs::status(at("real/target.bat")).permissions(), fs::perms(0600));

    ASSERT_EQ(write_text("C:\\BBS\\DANGLING.BAT", "made"), 0);
    EXPECT_TRUE(fs::is_symlink(at("bbs/DANGLING.BAT")));
    EXPECT_EQ(read_file(at("real/new.bat")), "made");
    EXPECT_EQ(entries("real"), (std::set<std::string>{"new.bat", "target.bat"}));
    EXPECT_EQ(entries("bbs"), (std::set<std::string>{"DANGLING.BAT", "SETQUORB.BAT"}));
}

TEST_F(FilesText, LinkToADeviceWritesToItAndReportsItsFailure)
{
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    fs::create_symlink("/dev/full", at("SETQUORB.BAT"));
    errno = 0;
    EXPECT_EQ(write_text("C:\\SETQUORB.BAT", "new"), -1);
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_TRUE(fs::is_symlink(at("SETQUORB.BAT")));
    EXPECT_EQ(entries(), std::set<std::string>{"SETQUORB.BAT"});
}

// Writes beyond a few bytes fail with EFBIG: a real write failure, as a
// full disk gives, without a full disk.
class FilesTextFull : public FilesText {
protected:
    void SetUp() override
    {
        FilesText::SetUp();
        write_file(at("SETQUORB.BAT"), "old contents");
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
        saved_signal = signal(SIGXFSZ, SIG_IGN);
    }
    void TearDown() override
    {
        allow_writes();
        signal(SIGXFSZ, saved_signal);
        FilesText::TearDown();
    }
    void limit_writes(rlim_t bytes)
    {
        rlimit limit = saved_limit;
        limit.rlim_cur = bytes;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    void allow_writes() { setrlimit(RLIMIT_FSIZE, &saved_limit); }

    rlimit saved_limit{};
    void (*saved_signal)(int) = SIG_DFL;
};

TEST_F(FilesTextFull, FailedWriteKeepsTheOldFileAndRemovesTheTemporary)
{
    for (size_t size : {size_t{100}, size_t{300000}}) {  // fails at the close; at a printf
        SCOPED_TRACE(size);
        dc_text_file* file = file_create("C:\\SETQUORB.BAT");
        ASSERT_NE(file, nullptr);
        limit_writes(8);
        std::string chunk(1000, 'n');
        for (size_t written = 0; written < size; written += chunk.size())
            file_printf(file, "%.*s", static_cast<int>(std::min(chunk.size(), size - written)), chunk.c_str());
        errno = 0;
        EXPECT_EQ(file_close(file), -1);
        EXPECT_EQ(errno, EFBIG);
        allow_writes();
        EXPECT_EQ(read_file(at("SETQUORB.BAT")), "old contents");
        EXPECT_EQ(entries(), std::set<std::string>{"SETQUORB.BAT"});
    }
}

TEST_F(FilesTextFull, FailedPrintfIsReportedAgainByTheClose)
{
    dc_text_file* file = file_create("C:\\SETQUORB.BAT");
    ASSERT_NE(file, nullptr);
    limit_writes(8);
    std::string chunk(70000, 'n');
    EXPECT_EQ(file_printf(file, "%s", chunk.c_str()), -1);
    EXPECT_EQ(file_printf(file, "more"), -1);
    EXPECT_EQ(file_close(file), -1);
    EXPECT_EQ(errno, EFBIG);
    allow_writes();
    EXPECT_EQ(read_file(at("SETQUORB.BAT")), "old contents");
}

TEST_F(FilesText, AbandonedFilesLeaveTheOldFile)
{
    write_file(at("SETQUORB.BAT"), "old");
    dc_text_file* first = file_create("C:\\SETQUORB.BAT");
    dc_text_file* second = file_create("C:\\OTHER.BAT");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    file_printf(first, "%s", std::string(100000, 'n').c_str());
    file_printf(second, "new");
    files_close_all();
    EXPECT_EQ(read_file(at("SETQUORB.BAT")), "old");
    EXPECT_EQ(entries(), std::set<std::string>{"SETQUORB.BAT"});
}

// A signal that would end the run waits while a file is open, so it can
// never leave a temporary or a half-written file; it comes after the close.
TEST_F(FilesText, EndingSignalsWaitWhileAFileIsOpen)
{
    auto blocked = [] {
        sigset_t now;
        sigprocmask(SIG_BLOCK, nullptr, &now);
        return sigismember(&now, SIGINT) && sigismember(&now, SIGTERM) &&
               sigismember(&now, SIGHUP);
    };
    ASSERT_FALSE(blocked());
    dc_text_file* first = file_create("C:\\SETQUORB.BAT");
    dc_text_file* second = file_create("C:\\OTHER.BAT");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(blocked());
    ASSERT_EQ(file_close(first), 0);
    EXPECT_TRUE(blocked()) << "another file is still open";
    ASSERT_EQ(file_close(second), 0);
    EXPECT_FALSE(blocked());
    EXPECT_EQ(file_create("C:\\NO\\SUCH\\DIR.BAT"), nullptr);
    EXPECT_FALSE(blocked()) << "a failed create holds nothing";
    file_create("C:\\ABANDONED.BAT");
    files_close_all();
    EXPECT_FALSE(blocked());
}

TEST_F(FilesText, CreateFailsWithTheReason)
{
    fs::create_directories(at("ADIR"));
    write_file(at("PLAIN"), "x");
    struct {
        const char* name;
        int error;
    } const cases[] = {
        {"C:\\NOPE\\OUT.TXT", ENOENT},
        {"X:\\OUT.TXT", ENOENT},
        {"C:\\PLAIN\\OUT.TXT", ENOTDIR},
        {"C:\\adir", EISDIR},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        errno = 0;
        EXPECT_EQ(file_create(each.name), nullptr);
        EXPECT_EQ(errno, each.error);
    }
    // Nothing is written through a file that did not open.
    EXPECT_EQ(file_printf(nullptr, "x"), -1);
    EXPECT_EQ(file_close(nullptr), -1);
    EXPECT_EQ(entries(), (std::set<std::string>{"ADIR", "PLAIN"}));
}

// A directory that takes no new file: no write permission on it.  Root
// ignores permissions, so under root the write runs as user nobody.
class FilesTextLocked : public FilesText {
protected:
    void SetUp() override
    {
        FilesText::SetUp();
        fs::create_directories(at("LOCKED"));
        fs::permissions(scratch, fs::perms(0755));
    }
    void lock() { fs::permissions(at("LOCKED"), fs::perms(0555)); }
    void TearDown() override
    {
        fs::permissions(at("LOCKED"), fs::perms(0755));
        FilesText::TearDown();
    }
    // The write as a user who may not add to LOCKED.
    int write_locked(const char* name, const std::string& text)
    {
        bool root = geteuid() == 0;
        if (root && seteuid(65534) != 0)
            return -3;
        int result = write_text(name, text);
        int error = errno;
        if (root && seteuid(0) != 0)
            std::abort();
        errno = error;
        return result;
    }
};

TEST_F(FilesTextLocked, RewritesInPlaceOnlyWhenTheOldFileIsWritable)
{
    write_file(at("LOCKED/SETQUORB.BAT"), "old and much longer");
    fs::permissions(at("LOCKED/SETQUORB.BAT"), fs::perms(0666));
    lock();
    struct stat before;
    ASSERT_EQ(stat(at("LOCKED/SETQUORB.BAT").c_str(), &before), 0);

    ASSERT_EQ(write_locked("C:\\LOCKED\\SETQUORB.BAT", "new\n"), 0);
    EXPECT_EQ(read_file(at("LOCKED/SETQUORB.BAT")), "new\r\n");
    struct stat after;
    ASSERT_EQ(stat(at("LOCKED/SETQUORB.BAT").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);  // the same file, rewritten

    fs::permissions(at("LOCKED/SETQUORB.BAT"), fs::perms(0444));
    EXPECT_EQ(write_locked("C:\\LOCKED\\SETQUORB.BAT", "newer"), -2);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(write_locked("C:\\LOCKED\\OTHER.BAT", "new"), -2);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(read_file(at("LOCKED/SETQUORB.BAT")), "new\r\n");
    EXPECT_EQ(entries("LOCKED"), std::set<std::string>{"SETQUORB.BAT"});
}

}  // namespace
