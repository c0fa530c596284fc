// File search and text files on a scratch drive C: wildcards, case, order,
// attributes; CR LF, replacement through a synced temporary, the old file
// kept on failure, modes; what may stand in the file's place (a regular
// file, a symbolic link of the user's or root's) and what is refused at
// once; temporaries with names nobody can plant ahead, that never outlive
// their run; the in-place rewrite that puts the old bytes back and is never
// done through a file with other names; ending signals at the points where
// a write could be torn.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <daycount/platform/system.h>

#include "platform/posix/files.h"
#include "support/drive_map.h"
#include "support/run_binary.h"

// fsync on its way to the C library, watched while a test asks: for each
// regular file synced, whether it was already in the watched file's place.
namespace {
struct synced_file {
    ino_t inode;
    bool already_in_place;
};
const char* fsync_watched = nullptr;
std::vector<synced_file> fsync_calls;
}  // namespace

extern "C" int fsync(int fd)
{
    static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    struct stat open, named;
    if (fsync_watched && fstat(fd, &open) == 0 && S_ISREG(open.st_mode))
        fsync_calls.push_back({open.st_ino, stat(fsync_watched, &named) == 0 && named.st_ino == open.st_ino});
    return real(fd);
}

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
    // A pattern ending in `?` takes no name one shorter.
    write_file(at("MailIn/F3600123.E0"), "x");
    EXPECT_EQ(all("C:\\MAILIN\\F3600123.E0?"), (std::vector<std::string>{"F3600123.E01"}));
    EXPECT_EQ(all("C:\\MAILIN\\F3600123.E?"), (std::vector<std::string>{"F3600123.E0"}));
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

// Anything but a regular file in the file's place is refused at once: no
// open that waits for a FIFO's reader, no write to a device; it is left as
// it was.  (An alarm ends the test should the create wait after all.)
TEST_F(FilesText, OnlyARegularFileMayStandInItsPlace)
{
    ASSERT_EQ(mkfifo(at("FIFO.BAT").c_str(), 0666), 0);
    int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listening, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = at("SOCKET.BAT");
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
    ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    fs::create_directories(at("DIR.BAT"));
    fs::create_symlink("FIFO.BAT", at("TOFIFO.BAT"));
    fs::create_symlink("/dev/null", at("TONULL.BAT"));
    fs::create_symlink("DIR.BAT", at("TODIR.BAT"));
    fs::create_symlink("DIR.BAT/", at("TODIR2.BAT"));
    const std::set<std::string> before = entries();
    struct {
        const char* name;
        int error;
    } const cases[] = {
        {"C:\\FIFO.BAT", dc_error_not_regular},   {"C:\\SOCKET.BAT", dc_error_not_regular},
        {"C:\\TOFIFO.BAT", dc_error_not_regular}, {"C:\\TONULL.BAT", dc_error_not_regular},
        {"C:\\DIR.BAT", EISDIR},                  {"C:\\TODIR.BAT", EISDIR},
        {"C:\\TODIR2.BAT", EISDIR},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        alarm(10);
        errno = 0;
        EXPECT_EQ(file_create(each.name), nullptr);
        alarm(0);
        EXPECT_EQ(errno, each.error) << file_error_text(errno);
    }
    close(listening);
    EXPECT_EQ(entries(), before);
    EXPECT_TRUE(fs::is_fifo(at("FIFO.BAT")));
    EXPECT_TRUE(fs::is_empty(at("DIR.BAT")));
}

// A symbolic link in the file's place is followed only when its owner is
// the user who runs the write or root; not the owner of the directory
// holding it, which anyone may be (a directory made under a sticky /tmp).
// Another's link is refused and its target left as it was.  Owners other
// than oneself need root to set up; the runs of an ordinary user are
// nobody's.
TEST_F(FilesText, SymbolicLinkIsFollowedOnlyWhenOwnedByTheUserOrRoot)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give links and directories other owners";
    fs::permissions(scratch, fs::perms(0755));
    if (!nobody_can_enter(scratch))
        GTEST_SKIP() << "user nobody cannot reach the scratch directory " << scratch;
    const uid_t root = 0, nobody = 65534, daemon_user = 1;
    struct {
        const char* label;
        uid_t runner, directory_owner, link_owner;
        bool followed;
    } const cases[] = {
        {"root's run, root's link in another's directory", root, nobody, root, true},
        {"root's run, the directory owner's link", root, nobody, nobody, false},
        {"root's run, another's link in root's directory", root, root, nobody, false},
        {"a user's run, the user's own link", nobody, root, nobody, true},
        {"a user's run, root's link", nobody, daemon_user, root, true},
        {"a user's run, the directory owner's link", nobody, daemon_user, daemon_user, false},
    };
    fs::create_directories(at("real"));
    fs::permissions(at("real"), fs::perms(0777));  // the temporary goes beside the target
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        fs::remove_all(at("shared"));
        fs::create_directories(at("shared"));
        // A shared directory: sticky and writable for all.
        ASSERT_EQ(chmod(at("shared").c_str(), 01777), 0);
        ASSERT_EQ(chown(at("shared").c_str(), each.directory_owner, each.directory_owner), 0);
        write_file(at("real/target"), "old");
        fs::permissions(at("real/target"), fs::perms(0666));
        fs::create_symlink("../real/target", at("shared/SETQUORB.BAT"));
        ASSERT_EQ(lchown(at("shared/SETQUORB.BAT").c_str(), each.link_owner, each.link_owner), 0);

        if (each.runner != root) {
            ASSERT_EQ(seteuid(each.runner), 0);
        }
        errno = 0;
        int written = write_text("C:\\SHARED\\SETQUORB.BAT", "new");
        int error = errno;
        if (each.runner != root && seteuid(root) != 0)
            std::abort();
        if (each.followed) {
            EXPECT_EQ(written, 0) << file_error_text(error);
            EXPECT_EQ(read_file(at("real/target")), "new");
        } else {
            EXPECT_EQ(written, -2);
            EXPECT_EQ(error, dc_error_foreign_link) << file_error_text(error);
            EXPECT_EQ(read_file(at("real/target")), "old");
            // The refusal names the link and its owner, for the message.
            EXPECT_EQ(std::string(file_refused_link().path), at("shared/SETQUORB.BAT"));
            EXPECT_EQ(file_refused_link().owner, each.link_owner);
        }
        EXPECT_TRUE(fs::is_symlink(at("shared/SETQUORB.BAT")));
        EXPECT_EQ(entries("real"), std::set<std::string>{"target"});
        EXPECT_EQ(entries("shared"), std::set<std::string>{"SETQUORB.BAT"});
    }
}

// A part of the way swapped for a symbolic link once the way is walked (as
// the owner of its parent may do, renameat2 in a loop) takes nothing
// elsewhere: the file is made in the directory walked, not in the one the
// name now leads to.  The hook swaps them at that moment.
std::string swapped_part, swapped_link;

void swap_once_walked(dc_file_point point)
{
    if (point == dc_file_point::walked)
        renameat2(AT_FDCWD, swapped_part.c_str(), AT_FDCWD, swapped_link.c_str(), RENAME_EXCHANGE);
}

TEST_F(FilesText, PartSwappedForALinkAfterTheWalkLeadsNowhereElse)
{
    struct {
        const char* label;
        const char* path;
        const char* parent;  // of the part swapped
        const char* part;
        const char* link_target;  // of the link "x1" beside it
        const char* written;      // where the directory walked then stands
    } const cases[] = {
        {"a part the case rule found", "C:\\ST\\BBS\\SETQUORB.BAT", "st", "bbs", "../victim/bbs", "st/x1"},
        {"a part named exactly", "C:\\st\\bbs\\SETQUORB.BAT", "st", "bbs", "../victim/bbs", "st/x1"},
        {"a part above it", "C:\\ST\\BBS\\SETQUORB.BAT", "", "st", "victim", "x1/bbs"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        for (const char* gone : {"st", "x1", "victim"})
            fs::remove_all(at(gone));
        fs::create_directories(at("st/bbs"));
        fs::create_directories(at("victim/bbs"));
        const std::string parent = *each.parent ? at(each.parent) : scratch;
        fs::create_directory_symlink(each.link_target, parent + "/x1");
        swapped_part = parent + "/" + each.part;
        swapped_link = parent + "/x1";
        file_set_point_hook(swap_once_walked);
        int written = write_text(each.path, "new");
        file_set_point_hook(nullptr);
        EXPECT_EQ(written, 0);
        ASSERT_TRUE(fs::is_symlink(swapped_part)) << "the swap was made";
        EXPECT_TRUE(fs::is_empty(at("victim/bbs")));
        EXPECT_EQ(read_file(at(each.written) + "/SETQUORB.BAT"), "new");
    }
}

// The file is synced before it takes the old one's place, so that a crash
// just after the rename cannot leave an empty file under the name.
TEST_F(FilesText, NewBytesAreSyncedBeforeTheyTakeThePlace)
{
    write_file(at("SETQUORB.BAT"), "old");
    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed temporary" : "named temporary");
        file_set_unnamed_temporaries(unnamed);
        const std::string target = at("SETQUORB.BAT");
        fsync_watched = target.c_str();
        fsync_calls.clear();
        int written = write_text("C:\\SETQUORB.BAT", "new");
        fsync_watched = nullptr;
        file_set_unnamed_temporaries(true);
        ASSERT_EQ(written, 0);
        struct stat now;
        ASSERT_EQ(stat(target.c_str(), &now), 0);
        bool synced_before = false;
        for (const auto& each : fsync_calls)
            synced_before = synced_before || (each.inode == now.st_ino && !each.already_in_place);
        EXPECT_TRUE(synced_before);
        EXPECT_EQ(read_file(target), "new");
    }
}

// While the bytes are written the temporary is unnamed where the file
// system allows; else it is named and held with flock, so that no other
// run takes it for stale.  Either way nothing is left after the close.
class FilesTemporary : public FilesText {
protected:
    // Creates SETQUORB.BAT over an old one, writes more than is held in
    // memory, and returns the names in the directory while it is open
    // besides SETQUORB.BAT; `check` looks at them before the close.
    template <typename Check>
    void write_and_look(bool unnamed, Check check)
    {
        write_file(at("SETQUORB.BAT"), "old");
        file_set_unnamed_temporaries(unnamed);
        dc_text_file* file = file_create("C:\\SETQUORB.BAT");
        file_set_unnamed_temporaries(true);
        ASSERT_NE(file, nullptr);
        file_printf(file, "%s", std::string(100000, 'n').c_str());
        std::set<std::string> during = entries();
        during.erase("SETQUORB.BAT");
        check(during);
        ASSERT_EQ(file_close(file), 0);
        EXPECT_EQ(entries(), std::set<std::string>{"SETQUORB.BAT"});
        EXPECT_EQ(read_file(at("SETQUORB.BAT")).size(), 100000u);
    }
};

TEST_F(FilesTemporary, UnnamedWhereTheFileSystemAllows)
{
    int probe = open(scratch.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0)
        GTEST_SKIP() << "no O_TMPFILE on the file system of " << scratch;
    close(probe);
    write_and_look(true, [](const std::set<std::string>& during) {
        EXPECT_TRUE(during.empty()) << *during.begin();
    });
}

// A named temporary's name ends in 12 random letters and digits: nobody
// can plant it ahead.
bool random_temporary_name(const std::string& name, const std::string& of)
{
    const std::string prefix = "." + of + ".";
    const size_t random = name.size() - prefix.size();
    return name.rfind(prefix, 0) == 0 && random == 12 &&
           std::all_of(name.begin() + static_cast<long>(prefix.size()), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

TEST_F(FilesTemporary, NamedOneIsHeldWhileTheFileIsWritten)
{
    std::string first;
    write_and_look(false, [&](const std::set<std::string>& during) {
        ASSERT_EQ(during.size(), 1u);
        const std::string temporary = *during.begin();
        first = temporary;
        EXPECT_TRUE(random_temporary_name(temporary, "SETQUORB.BAT")) << temporary;
        int other = open(at(temporary).c_str(), O_RDONLY);
        ASSERT_GE(other, 0);
        EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), -1) << "the temporary is not held";
        EXPECT_EQ(errno, EWOULDBLOCK);
        close(other);
    });
    write_and_look(false, [&](const std::set<std::string>& during) {
        ASSERT_EQ(during.size(), 1u);
        EXPECT_NE(*during.begin(), first) << "the same name twice";
    });
}

// Entries planted where a run's temporary would be named after its pid
// (here FIFOs, which no open may wait on) never make the write fail.
TEST_F(FilesTemporary, PlantedNamesNeverMakeTheWriteFail)
{
    write_file(at("SETQUORB.BAT"), "old");
    std::set<std::string> planted;
    for (int n = 1; n <= 1000; ++n) {
        const std::string name = ".SETQUORB.BAT." + std::to_string(getpid()) + "-" + std::to_string(n);
        ASSERT_EQ(mkfifo(at(name).c_str(), 0666), 0);
        planted.insert(name);
    }
    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed temporary" : "named temporary");
        file_set_unnamed_temporaries(unnamed);
        errno = 0;
        int written = write_text("C:\\SETQUORB.BAT", unnamed ? "new" : "newer");
        int error = errno;
        file_set_unnamed_temporaries(true);
        EXPECT_EQ(written, 0) << file_error_text(error);
        EXPECT_EQ(read_file(at("SETQUORB.BAT")), unnamed ? "new" : "newer");
    }
    std::set<std::string> expected = planted;
    expected.insert("SETQUORB.BAT");
    EXPECT_EQ(entries(), expected) << "a planted entry was taken, or a temporary left";
}

// Temporaries of the file that no run holds (a run ended by SIGKILL leaves
// one) are removed by the next create of the file; one that a live run
// holds, and names that only look alike, are not.
TEST_F(FilesText, CreateRemovesOnlyTheFilesTemporariesThatNoRunHolds)
{
    write_file(at("SETQUORB.BAT"), "old");
    // Both forms: random letters and digits, and an older run's pid and count.
    const std::vector<std::string> stale = {".SETQUORB.BAT.99999-1", ".SETQUORB.BAT.1-20",
                                            ".SETQUORB.BAT.a1B2c3D4e5F6", ".SETQUORB.BAT.000000000000"};
    const std::vector<std::string> kept = {".SETQUORB.BAT.88888-1",  // held below
                                           ".SETQUORB.BAT.Zz9Yy8Xx7Ww6",  // held below
                                           ".SETQUORB.BAT.notours", ".SETQUORB.BAT.1-", ".SETQUORB.BAT.-1",
                                           ".SETQUORB.BAT.1-2x", ".OTHER.BAT.77777-1", "SETQUORB.BAT.1-1",
                                           ".SETQUORB.BAT.a1B2c3D4e5F", ".SETQUORB.BAT.a1B2c3D4e5F67",
                                           ".SETQUORB.BAT.a1B2c3D4e5F!", ".OTHER.BAT.a1B2c3D4e5F6"};
    for (const auto& name : stale)
        write_file(at(name), "stale");
    for (const auto& name : kept)
        write_file(at(name), "kept");
    fs::create_directories(at(".SETQUORB.BAT.5-5"));  // not a file: left
    int held[2];
    for (int i = 0; i < 2; ++i) {
        held[i] = open(at(kept[i]).c_str(), O_RDONLY);
        ASSERT_GE(held[i], 0);
        ASSERT_EQ(flock(held[i], LOCK_EX), 0);
    }

    ASSERT_EQ(write_text("C:\\SETQUORB.BAT", "new"), 0);
    for (int fd : held)
        close(fd);
    std::set<std::string> expected(kept.begin(), kept.end());
    expected.insert({"SETQUORB.BAT", ".SETQUORB.BAT.5-5"});
    EXPECT_EQ(entries(), expected);
    EXPECT_EQ(read_file(at(kept[0])), "kept");
    EXPECT_EQ(read_file(at(kept[1])), "kept");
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

// An ending signal is never held while a file is merely open (the open of
// a FIFO once held them for ever); SIGXFSZ is ignored while any file is
// open, so that a file-size limit is a failed write, and put back after.
TEST_F(FilesText, OpenFilesHoldNoEndingSignalAndIgnoreSigxfsz)
{
    auto blocked = [] {
        sigset_t now;
        sigprocmask(SIG_BLOCK, nullptr, &now);
        return sigismember(&now, SIGINT) || sigismember(&now, SIGTERM) || sigismember(&now, SIGHUP);
    };
    auto file_size_ignored = [] {
        struct sigaction now {};
        sigaction(SIGXFSZ, nullptr, &now);
        return now.sa_handler == SIG_IGN;
    };
    ASSERT_FALSE(blocked());
    ASSERT_FALSE(file_size_ignored());
    dc_text_file* first = file_create("C:\\SETQUORB.BAT");
    dc_text_file* second = file_create("C:\\OTHER.BAT");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    file_printf(first, "%s", std::string(100000, 'n').c_str());
    EXPECT_FALSE(blocked());
    EXPECT_TRUE(file_size_ignored());
    ASSERT_EQ(file_close(first), 0);
    EXPECT_TRUE(file_size_ignored()) << "another file is still open";
    ASSERT_EQ(file_close(second), 0);
    EXPECT_FALSE(blocked());
    EXPECT_FALSE(file_size_ignored());
    EXPECT_EQ(file_create("C:\\NO\\SUCH\\DIR.BAT"), nullptr);
    EXPECT_FALSE(file_size_ignored()) << "a failed create holds nothing";
    file_create("C:\\ABANDONED.BAT");
    files_close_all();
    EXPECT_FALSE(blocked());
    EXPECT_FALSE(file_size_ignored());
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
        if (geteuid() == 0 && !nobody_can_enter(scratch))
            GTEST_SKIP() << "user nobody cannot reach the scratch directory " << scratch;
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
    // Writable but not readable: its old bytes could not be kept.
    fs::permissions(at("LOCKED/SETQUORB.BAT"), fs::perms(0222));
    EXPECT_EQ(write_locked("C:\\LOCKED\\SETQUORB.BAT", "newer"), -2);
    EXPECT_EQ(errno, EACCES);
    fs::permissions(at("LOCKED/SETQUORB.BAT"), fs::perms(0644));
    EXPECT_EQ(read_file(at("LOCKED/SETQUORB.BAT")), "new\r\n");
    EXPECT_EQ(entries("LOCKED"), std::set<std::string>{"SETQUORB.BAT"});
}

// A rewrite in place that cannot be finished (here the file-size limit
// stops it part way, as a full disk would) puts the old bytes back: the
// file is the old one, never new bytes over an old tail.
TEST_F(FilesTextLocked, FailedRewriteInPlaceLeavesTheOldBytes)
{
    struct {
        const char* label;
        std::string old_bytes;
        std::string new_text;
        rlim_t limit;
    } const cases[] = {
        {"shorter new", "daycount /SE:OLDNAME\r\nSET OLDNAME=14000", "daycount /SE:NEW\nSET NEW=3646", 20},
        {"longer new", "SET A=1", std::string(50, 'n') + "\n" + std::string(50, 'm'), 30},
        {"stopped at once", "old", "new", 0},
    };
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto saved_signal = signal(SIGXFSZ, SIG_IGN);
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        fs::permissions(at("LOCKED"), fs::perms(0755));
        write_file(at("LOCKED/SETQUORB.BAT"), each.old_bytes);
        fs::permissions(at("LOCKED/SETQUORB.BAT"), fs::perms(0666));
        lock();
        struct stat before;
        ASSERT_EQ(stat(at("LOCKED/SETQUORB.BAT").c_str(), &before), 0);
        rlimit limit = saved;
        limit.rlim_cur = each.limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        errno = 0;
        int written = write_locked("C:\\LOCKED\\SETQUORB.BAT", each.new_text);
        int error = errno;
        setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_EQ(written, -1);
        EXPECT_EQ(error, EFBIG);
        EXPECT_EQ(read_file(at("LOCKED/SETQUORB.BAT")), each.old_bytes);
        struct stat after;
        ASSERT_EQ(stat(at("LOCKED/SETQUORB.BAT").c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(entries("LOCKED"), std::set<std::string>{"SETQUORB.BAT"});
    }
    signal(SIGXFSZ, saved_signal);
}

// A file with other names belongs to whoever made them: a hard link to
// another's file, planted where the directory takes no new file, must not
// turn the rewrite in place into a write through it.
TEST_F(FilesTextLocked, FileWithOtherNamesIsNeverRewrittenInPlace)
{
    write_file(at("elsewhere"), "someone else's bytes");
    fs::permissions(at("elsewhere"), fs::perms(0666));
    fs::create_hard_link(at("elsewhere"), at("LOCKED/SETQUORB.BAT"));
    lock();
    errno = 0;
    EXPECT_EQ(write_locked("C:\\LOCKED\\SETQUORB.BAT", "new"), -2);
    EXPECT_EQ(errno, dc_error_other_names) << file_error_text(errno);
    EXPECT_EQ(read_file(at("elsewhere")), "someone else's bytes");
    EXPECT_EQ(read_file(at("LOCKED/SETQUORB.BAT")), "someone else's bytes");
    EXPECT_EQ(entries("LOCKED"), std::set<std::string>{"SETQUORB.BAT"});
}

// ---- ending signals -------------------------------------------------------
//
// Each write path with a signal raised at a fixed point of it (the point
// hook), in a child process that the signal ends: the file is old or new,
// never a mix, and no temporary is left.  Signals that end the process by
// default, held or not: the file layer must cover every one, not only
// SIGINT, SIGTERM and SIGHUP.

dc_file_point signalled_point;
int signal_to_raise;

void raise_at_the_point(dc_file_point point)
{
    if (point == signalled_point)
        raise(signal_to_raise);
}

std::vector<int> ending_signals_to_try()
{
    std::vector<int> numbers = {SIGQUIT, SIGUSR1, SIGALRM, SIGTERM, SIGHUP, SIGPROF, SIGRTMIN, SIGRTMIN + 5, SIGRTMAX};
#ifndef DAYCOUNT_SANITIZED
    // A processor fault's kind, sent rather than raised by the processor
    // (the sanitizer's own handler takes it otherwise).
    numbers.push_back(SIGSEGV);
#endif
    return numbers;
}

class FilesSignals : public FilesTextLocked {
protected:
    // Writes `text` over C:\<name> in a child that raises `number` at
    // `point`; the child's wait status.  `as_nobody`: the child is user
    // nobody (so that LOCKED takes no new file).
    int write_signalled(const char* name, const std::string& text, bool unnamed, dc_file_point point, int number,
                        bool as_nobody = false)
    {
        signalled_point = point;
        signal_to_raise = number;
        pid_t child = fork();
        if (child == 0) {
            rlimit no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            if (as_nobody && (setgid(65534) != 0 || setuid(65534) != 0))
                _exit(90);
            file_set_unnamed_temporaries(unnamed);
            file_set_point_hook(raise_at_the_point);
            _exit(write_text(name, text) == 0 ? 0 : 91);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return status;
    }
    void expect_ended_by(int status, int number)
    {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number)
            << "status " << status << ", not the end by signal " << number;
    }
};

const std::string old_batch = "daycount /SE:OLDNAME\r\nSET OLDNAME=14000";
const std::string new_batch = "daycount /SE:NEW\nSET NEW=3646";
const std::string new_bytes = "daycount /SE:NEW\r\nSET NEW=3646";

TEST_F(FilesSignals, InPlaceRewriteIsNeverTornByAnEndingSignal)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run the write as a user the locked directory refuses";
    for (int number : ending_signals_to_try()) {
        SCOPED_TRACE(strsignal(number));
        fs::permissions(at("LOCKED"), fs::perms(0755));
        write_file(at("LOCKED/SETQUORB.BAT"), old_batch);
        fs::permissions(at("LOCKED/SETQUORB.BAT"), fs::perms(0666));
        lock();
        int status = write_signalled("C:\\LOCKED\\SETQUORB.BAT", new_batch, true,
                                     dc_file_point::rewritten_in_place, number, true);
        expect_ended_by(status, number);
        EXPECT_EQ(read_file(at("LOCKED/SETQUORB.BAT")), new_bytes);
        EXPECT_EQ(entries("LOCKED"), std::set<std::string>{"SETQUORB.BAT"});
    }
}

TEST_F(FilesSignals, UnnamedTemporaryIsNeverLeftByAnEndingSignal)
{
    int probe = open(scratch.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0)
        GTEST_SKIP() << "no O_TMPFILE on the file system of " << scratch;
    close(probe);
    for (int number : ending_signals_to_try()) {
        SCOPED_TRACE(strsignal(number));
        write_file(at("SETQUORB.BAT"), old_batch);
        int status =
            write_signalled("C:\\SETQUORB.BAT", new_batch, true, dc_file_point::named_before_rename, number);
        expect_ended_by(status, number);
        EXPECT_EQ(read_file(at("SETQUORB.BAT")), new_bytes);
        EXPECT_EQ(entries(), (std::set<std::string>{"LOCKED", "SETQUORB.BAT"}));
    }
}

// A named temporary is removed by a signal that strikes while it is
// written, and renamed whole by one that strikes at the rename.
TEST_F(FilesSignals, NamedTemporaryIsNeverLeftByAnEndingSignal)
{
    struct {
        dc_file_point point;
        const std::string& after;
    } const points[] = {{dc_file_point::created, old_batch}, {dc_file_point::named_before_rename, new_bytes}};
    for (const auto& each : points) {
        for (int number : ending_signals_to_try()) {
            SCOPED_TRACE(strsignal(number));
            SCOPED_TRACE(each.point == dc_file_point::created ? "while written" : "at the rename");
            write_file(at("SETQUORB.BAT"), old_batch);
            int status = write_signalled("C:\\SETQUORB.BAT", new_batch, false, each.point, number);
            expect_ended_by(status, number);
            EXPECT_EQ(read_file(at("SETQUORB.BAT")), each.after);
            EXPECT_EQ(entries(), (std::set<std::string>{"LOCKED", "SETQUORB.BAT"}));
        }
    }
}

}  // namespace
