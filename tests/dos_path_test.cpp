// The DOS path layer against a scratch drive map: separators, drives, the
// current drive, case-insensitive lookup (the name as written first, one
// other match at most, none in a directory that cannot be listed), `..` at
// a drive's root and the host's, names kept for created files, the way to
// a file walked by descriptors, another's link found ignoring case on it, a
// removed working directory (and a drive mapped relative to it); and path
// splitting.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <daycount/platform/system.h>

#include "platform/core/dos_path.h"
#include "platform/posix/dos_path.h"
#include "support/drive_map.h"
#include "support/run_binary.h"

namespace {

std::string upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// A scratch tree, drive variables cleared (and put back), the working
// directory put back.
class DosPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = std::filesystem::canonical(make_scratch_dir()).string();
        drives.save();
        // C: holds Util/Tool.exe and the files Foo and FOO; D: holds MailIn.
        make_dir("c/Util");
        make_file("c/Util/Tool.exe");
        make_file("c/Foo");
        make_file("c/FOO");
        make_dir("d/MailIn");
        map('C', "c");
        map('D', "d");
        cd("c/Util");
    }
    void TearDown() override
    {
        drives.restore();
        remove_tree(scratch);
    }

    std::string at(const std::string& relative) const { return scratch + "/" + relative; }
    void map(char letter, const std::string& relative) { drive_map_guard::map(letter, at(relative)); }
    void make_dir(const std::string& relative) { std::filesystem::create_directories(at(relative)); }
    void make_file(const std::string& relative) { write_file(at(relative), "x"); }
    void cd(const std::string& relative) { std::filesystem::current_path(at(relative)); }

    std::string scratch;
    drive_map_guard drives;
};

struct resolve_case {
    const char* path;
    dos_lookup lookup;
    const char* expected;  // below the scratch directory; nullptr: fails
    int error;             // when it fails
};

TEST_F(DosPath, ResolvesThroughTheDriveMapIgnoringCase)
{
    const resolve_case cases[] = {
        {"C:\\UTIL\\TOOL.EXE", dos_lookup::existing, "c/Util/Tool.exe", 0},
        {"c:/util//tool.exe", dos_lookup::existing, "c/Util/Tool.exe", 0},
        {"C:\\.\\Util\\\\.\\TOOL.exe", dos_lookup::existing, "c/Util/Tool.exe", 0},
        {"C:\\UTIL\\", dos_lookup::existing, "c/Util", 0},
        {"C:", dos_lookup::existing, "c/Util", 0},  // C's current directory
        {"D:MAILIN", dos_lookup::existing, "d/MailIn", 0},  // D does not hold it: D's root
        {"d:\\mailin", dos_lookup::existing, "d/MailIn", 0},
        // The name exactly as given wins; else the one entry that matches
        // ignoring case; of Foo and FOO neither is "foo", so which one
        // "foo" means cannot be told.
        {"C:\\Foo", dos_lookup::existing, "c/Foo", 0},
        {"C:\\FOO", dos_lookup::existing, "c/FOO", 0},
        {"C:\\foo", dos_lookup::existing, nullptr, dc_error_ambiguous_name},
        {"C:\\fOo\\..\\UTIL", dos_lookup::existing, nullptr, dc_error_ambiguous_name},
        {"c:\\UTIL\\TOOL.exe", dos_lookup::existing, "c/Util/Tool.exe", 0},
        // ".." stops at the drive's directory.
        {"C:\\..\\..\\UTIL", dos_lookup::existing, "c/Util", 0},
        {"C:\\UTIL\\..\\..\\..\\FOO", dos_lookup::existing, "c/FOO", 0},
        {"D:\\..\\..\\MAILIN\\..\\..", dos_lookup::existing, "d", 0},
        // No drive: the current drive (C holds the working directory).
        {"\\UTIL\\TOOL.EXE", dos_lookup::existing, "c/Util/Tool.exe", 0},
        {"TOOL.EXE", dos_lookup::existing, "c/Util/Tool.exe", 0},
        {"..\\Foo", dos_lookup::existing, "c/Foo", 0},
        {"..\\..\\..\\..\\..\\Foo", dos_lookup::existing, "c/Foo", 0},
        {"", dos_lookup::existing, "c/Util", 0},
        // Failures: unmapped drive, missing directory, a file as directory.
        {"X:\\UTIL", dos_lookup::existing, nullptr, ENOENT},
        {"C:\\NOPE\\TOOL.EXE", dos_lookup::existing, nullptr, ENOENT},
        {"C:\\UTIL\\NOPE.EXE", dos_lookup::existing, nullptr, ENOENT},
        {"C:\\FOO\\TOOL.EXE", dos_lookup::existing, nullptr, ENOTDIR},
        // Created files keep an existing entry's name, else the name given;
        // never one of two that differ only in case.
        {"C:\\foo", dos_lookup::create, nullptr, dc_error_ambiguous_name},
        {"C:\\Foo", dos_lookup::create, "c/Foo", 0},
        {"C:\\util\\tool.EXE", dos_lookup::create, "c/Util/Tool.exe", 0},
        {"C:\\util\\New.Bat", dos_lookup::create, "c/Util/New.Bat", 0},
        {"new.bat", dos_lookup::create, "c/Util/new.bat", 0},
        {"C:\\NOPE\\NEW.BAT", dos_lookup::create, nullptr, ENOENT},
        {"Q:\\NEW.BAT", dos_lookup::create, nullptr, ENOENT},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.path);
        dos_resolved got = dos_resolve(each.path, each.lookup);
        if (each.expected) {
            EXPECT_TRUE(got.ok);
            EXPECT_EQ(got.host.view(), at(each.expected));
        } else {
            EXPECT_FALSE(got.ok);
            EXPECT_EQ(got.error, each.error);
        }
    }
}

TEST_F(DosPath, LeadingSlashWithoutDriveIsAHostPath)
{
    // Upper case on purpose: every component, the scratch directory's own
    // included, is found ignoring case.
    dos_resolved got = dos_resolve(upper(scratch) + "\\C\\UTIL\\TOOL.EXE", dos_lookup::existing);
    EXPECT_TRUE(got.ok);
    EXPECT_EQ(got.host.view(), at("c/Util/Tool.exe"));

    // ".." stops at the host root.
    got = dos_resolve("/../../..", dos_lookup::existing);
    EXPECT_TRUE(got.ok);
    EXPECT_EQ(got.host.view(), "/");

    // A leading backslash is the current drive's root, not the host's.
    got = dos_resolve("\\FOO", dos_lookup::existing);
    EXPECT_TRUE(got.ok);
    EXPECT_EQ(got.host.view(), at("c/FOO"));
}

TEST_F(DosPath, HostPathTakesTheNameAsWrittenBeforeAnyOtherCase)
{
    make_dir("h/bbs");
    make_dir("h/BBS");
    make_dir("h/Mail");
    struct {
        std::string path;
        const char* expected;  // nullptr: ambiguous
    } const cases[] = {
        {scratch + "/h/bbs", "h/bbs"},
        {scratch + "/h/BBS", "h/BBS"},
        {scratch + "/h/MAIL", "h/Mail"},  // one entry that matches: taken
        {scratch + "/h/Bbs", nullptr},
        {scratch + "/h/bBS/SETQUORB.BAT", nullptr},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.path);
        for (dos_lookup lookup : {dos_lookup::existing, dos_lookup::create}) {
            dos_resolved got = dos_resolve(each.path, lookup);
            if (each.expected) {
                EXPECT_TRUE(got.ok);
                EXPECT_EQ(got.host.view(), at(each.expected));
                continue;
            }
            EXPECT_FALSE(got.ok);
            EXPECT_EQ(got.error, dc_error_ambiguous_name);
            // The message path keeps the name as given after the directory
            // it could not be told in.
            EXPECT_EQ(got.host.view(), each.path);
            EXPECT_EQ(got.host.view().substr(0, got.resolved_length), at("h"));
        }
    }
}

// Twins are named, first two in byte order, for the message that refuses
// the lookup.
TEST_F(DosPath, AmbiguousLookupNamesTheFirstTwoTwins)
{
    make_dir("d/mailIN");
    make_dir("d/Mailin");
    std::filesystem::rename(at("d/MailIn"), at("d/MAILin"));
    dos_resolved got = dos_resolve("D:\\MAILIN\\", dos_lookup::existing);
    EXPECT_EQ(got.error, dc_error_ambiguous_name);
    EXPECT_EQ(std::string(got.twins[0]), "MAILin");
    EXPECT_EQ(std::string(got.twins[1]), "Mailin");
}

// On the way to a file to write, an entry that only the case rule found is
// followed, when it is a symbolic link, only when the user or root owns
// it: the name written was never that link's.  Lookups of existing files
// (the echo search) follow it as before; a name written exactly is the
// kernel's to walk.
TEST_F(DosPath, CaseMatchedLinkOnTheWayToAFileMustBeTheUsersOrRoots)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give a link another owner";
    make_dir("c/st/real");
    std::filesystem::create_directory_symlink("real", at("c/st/bbs"));
    ASSERT_EQ(lchown(at("c/st/bbs").c_str(), 65534, 65534), 0);
    dos_resolved got = dos_resolve("C:\\ST\\BBS\\SETQUORB.BAT", dos_lookup::create);
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.error, dc_error_foreign_link);
    EXPECT_EQ(std::string(file_refused_link().path), at("c/st/bbs"));
    EXPECT_EQ(file_refused_link().owner, 65534u);
    EXPECT_EQ(std::string(file_refused_link().owner_name), "nobody");

    EXPECT_TRUE(dos_resolve("C:\\ST\\BBS\\", dos_lookup::existing).ok);
    EXPECT_TRUE(dos_resolve("C:\\ST\\bbs\\SETQUORB.BAT", dos_lookup::create).ok);
    // Named exactly it stays the kernel's when the way climbs back to it.
    make_dir("c/st/real/sub");
    got = dos_resolve("C:\\ST\\bbs\\SUB\\..\\SETQUORB.BAT", dos_lookup::create);
    EXPECT_TRUE(got.ok) << file_error_text(got.error);
    EXPECT_EQ(got.host.view(), at("c/st/bbs/SETQUORB.BAT"));
    ASSERT_EQ(lchown(at("c/st/bbs").c_str(), 0, 0), 0);
    got = dos_resolve("C:\\ST\\BBS\\SETQUORB.BAT", dos_lookup::create);
    EXPECT_TRUE(got.ok);
    EXPECT_EQ(got.host.view(), at("c/st/bbs/SETQUORB.BAT"));
}

// The way to a file to write is walked by descriptors and ends holding the
// directory of its last part: `..` climbs the path as written (the parent
// of a link's place, not of its target) and never above the drive.  Only
// a part that names an entry in a directory can be held so.
TEST_F(DosPath, WayToAFileToWriteEndsHoldingTheDirectoryOfItsLastPart)
{
    make_dir("c/st");
    make_dir("c/away/x");
    std::filesystem::create_directory_symlink("../away", at("c/st/lnk"));
    struct {
        const char* path;
        const char* host;  // below the scratch directory
        const char* held;  // the directory held
    } const cases[] = {
        {"C:\\ST\\lnk\\X\\..\\New.bat", "c/st/lnk/New.bat", "c/away"},
        {"C:\\ST\\lnk\\..\\New.bat", "c/st/New.bat", "c/st"},
        {"C:\\St\\..\\..\\..\\Util\\..\\New.bat", "c/New.bat", "c"},
        {"..\\ST\\LNK\\x\\NEW.BAT", "c/st/lnk/x/NEW.BAT", "c/away/x"},
        {"C:\\UTIL\\TOOL.EXE", "c/Util/Tool.exe", "c/Util"},
        // A file climbed out of again is only looked up, as for reading.
        {"C:\\UTIL\\TOOL.EXE\\..\\New.bat", "c/Util/New.bat", "c/Util"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.path);
        int held = -1;
        dos_resolved got = dos_resolve_held(each.path, held);
        ASSERT_TRUE(got.ok) << file_error_text(got.error);
        EXPECT_EQ(got.host.view(), at(each.host));
        struct stat held_info, expected;
        ASSERT_EQ(fstat(held, &held_info), 0);
        close(held);
        ASSERT_EQ(stat(at(each.held).c_str(), &expected), 0);
        EXPECT_TRUE(held_info.st_dev == expected.st_dev && held_info.st_ino == expected.st_ino);
    }
    for (const char* directory : {"C:\\", "C:\\ST\\.."}) {
        SCOPED_TRACE(directory);
        int held = -1;
        EXPECT_EQ(dos_resolve_held(directory, held).error, EISDIR);
        EXPECT_EQ(held, -1);
        EXPECT_TRUE(dos_resolve(directory, dos_lookup::create).ok) << "named all the same, for messages";
    }
}

// With the working directory removed there is no current drive and no
// place for a relative path: such a path fails, never resolved against the
// host root.  Paths that name their place (a drive's root, a host path)
// still resolve.
TEST_F(DosPath, RemovedWorkingDirectoryIsNoPlaceToStartFrom)
{
    make_dir("c/gone");
    cd("c/gone");
    std::filesystem::remove(at("c/gone"));
    EXPECT_EQ(dos_current_drive(), 0);
    for (const char* path : {"SETQUORB.BAT", ".\\SETQUORB.BAT", "\\MAILIN\\", "C:SETQUORB.BAT"}) {
        SCOPED_TRACE(path);
        for (dos_lookup lookup : {dos_lookup::existing, dos_lookup::create}) {
            dos_resolved got = dos_resolve(path, lookup);
            EXPECT_FALSE(got.ok);
            EXPECT_EQ(got.error, dc_error_no_working_directory);
            EXPECT_EQ(got.host.view(), path) << "named as given";
        }
    }
    EXPECT_EQ(dos_resolve("C:\\Util\\Tool.exe", dos_lookup::existing).host.view(), at("c/Util/Tool.exe"));
    EXPECT_EQ(dos_resolve(at("c/Util/New.bat"), dos_lookup::create).host.view(), at("c/Util/New.bat"));
}

// A drive mapped relative to the working directory stands on it: with the
// working directory removed such a drive is mapped but has no directory,
// and its paths fail the same way, never taken from the host root.
TEST_F(DosPath, RelativeDriveWithTheWorkingDirectoryRemovedHasNoDirectory)
{
    drive_map_guard::map('R', ".");
    drive_map_guard::map('S', "sub/dir");
    make_dir("c/gone");
    cd("c/gone");
    std::filesystem::remove(at("c/gone"));
    for (char letter : {'R', 'S'}) {
        SCOPED_TRACE(letter);
        int error = 0;
        EXPECT_EQ(dos_drive_directory(letter, &error).view(), "");
        EXPECT_EQ(error, dc_error_no_working_directory);
        const std::string drive = std::string(1, letter) + ":";
        for (const std::string& path : {drive + "\\SETQUORB.BAT", drive + "MAILIN", drive + "\\"}) {
            SCOPED_TRACE(path);
            for (dos_lookup lookup : {dos_lookup::existing, dos_lookup::create}) {
                dos_resolved got = dos_resolve(path, lookup);
                EXPECT_FALSE(got.ok) << got.host.view();
                EXPECT_EQ(got.error, dc_error_no_working_directory);
                EXPECT_EQ(got.host.view(), path) << "named as given";
            }
        }
    }
    // A drive mapped from the host root needs no working directory.
    int error = -1;
    EXPECT_EQ(dos_drive_directory('C', &error).view(), at("c"));
    EXPECT_EQ(error, 0);
}

// A directory that may be searched but not listed (mode 333) gives no
// other case: the name as written is the one looked up, and a new file
// takes it.  Root lists anything, so the lookup runs as user nobody.
TEST_F(DosPath, DirectoryThatCannotBeListedTakesTheNameAsWritten)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to look up as user nobody";
    std::filesystem::permissions(scratch, std::filesystem::perms(0755));
    if (!nobody_can_enter(scratch))
        GTEST_SKIP() << "user nobody cannot reach the scratch directory " << scratch;
    make_dir("c/w333/Sub");
    make_file("c/w333/Old.bat");
    std::filesystem::permissions(at("c"), std::filesystem::perms(0755));
    std::filesystem::permissions(at("c/w333"), std::filesystem::perms(0333));
    ASSERT_EQ(seteuid(65534), 0);
    dos_resolved created = dos_resolve("C:\\w333\\SETQUORB.BAT", dos_lookup::create);
    dos_resolved exact = dos_resolve("C:\\W333\\Sub\\", dos_lookup::existing);
    dos_resolved other_case = dos_resolve("C:\\W333\\OLD.BAT", dos_lookup::existing);
    if (seteuid(0) != 0)
        std::abort();
    std::filesystem::permissions(at("c/w333"), std::filesystem::perms(0755));
    EXPECT_TRUE(created.ok) << file_error_text(created.error);
    EXPECT_EQ(created.host.view(), at("c/w333/SETQUORB.BAT"));
    EXPECT_TRUE(exact.ok) << file_error_text(exact.error);
    EXPECT_EQ(exact.host.view(), at("c/w333/Sub"));
    EXPECT_FALSE(other_case.ok);
    EXPECT_EQ(other_case.error, ENOENT);
}

TEST_F(DosPath, ClimbsFromAnUnmappedWorkingDirectoryStopAtTheHostRoot)
{
    cd(".");  // the scratch directory: no drive holds it
    ASSERT_EQ(dos_current_drive(), 0);
    const std::string below_root = scratch.substr(1);  // without the leading '/'
    const std::string first = below_root.substr(0, below_root.find('/'));
    std::string up;  // more climbs than the scratch directory is deep
    for (int i = 0; i < 20; ++i)
        up += "..\\";
    const std::string cases[] = {
        "/" + first + "/../" + below_root + "/c/Foo",  // /x/../y
        "/../../../" + below_root + "/c/Foo",
        "\\..\\..\\" + below_root + "\\c\\Foo",  // the current drive's root is the host's
        up + below_root + "\\c\\Foo",
    };
    for (const auto& path : cases) {
        SCOPED_TRACE(path);
        dos_resolved got = dos_resolve(path, dos_lookup::existing);
        EXPECT_TRUE(got.ok);
        EXPECT_EQ(got.host.view(), at("c/Foo"));
    }
}

TEST_F(DosPath, CurrentDriveIsTheLongestMappedDirectoryHoldingTheWorkingDirectory)
{
    map('E', "c/Util");  // inside C
    make_dir("cd");       // its path begins with C's directory, yet C does not hold it
    struct {
        const char* working_directory;
        char drive;
        const char* root;  // what "\" resolves to, below the scratch directory
    } const cases[] = {
        {"c", 'C', "c"},
        {"c/Util", 'E', "c/Util"},
        {"d/MailIn", 'D', "d"},
        {".", 0, nullptr},  // no drive holds it: the host root
        {"cd", 0, nullptr},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.working_directory);
        cd(each.working_directory);
        EXPECT_EQ(dos_current_drive(), each.drive);
        dos_resolved got = dos_resolve("\\", dos_lookup::existing);
        EXPECT_TRUE(got.ok);
        EXPECT_EQ(got.host.view(), each.root ? at(each.root) : "/");
    }
}

TEST_F(DosPath, DriveDirectoryIsCanonicalAndUnmappedDrivesAreEmpty)
{
    std::filesystem::create_directory_symlink(at("d"), at("link-to-d"));
    setenv("DAYCOUNT_DRIVE_L", (at("link-to-d") + "//").c_str(), 1);
    EXPECT_EQ(dos_drive_directory('l').view(), at("d"));
    cd("d/MailIn");
    // D and L both hold it, equally long: the first letter.
    EXPECT_EQ(dos_current_drive(), 'D');

    setenv("DAYCOUNT_DRIVE_M", "", 1);
    EXPECT_EQ(dos_drive_directory('M').view(), "");
    EXPECT_EQ(dos_drive_directory('Z').view(), "");
    EXPECT_EQ(dos_drive_directory('1').view(), "");
    // Mapped to a directory that is not there: mapped, but nothing in it.
    setenv("DAYCOUNT_DRIVE_N", at("gone/").c_str(), 1);
    EXPECT_EQ(dos_drive_directory('N').view(), at("gone"));
    EXPECT_EQ(dos_resolve("N:\\X", dos_lookup::create).error, ENOENT);
}

TEST_F(DosPath, HostPathForMessagesKeepsTheUnresolvedRest)
{
    EXPECT_EQ(sys_host_path("C:\\UTIL\\NOPE\\SETQUORB.BAT").view(), at("c/Util/NOPE/SETQUORB.BAT"));
    EXPECT_EQ(sys_host_path("c:\\util\\setquorb.bat").view(), at("c/Util/setquorb.bat"));
}

TEST(DosPathSplit, SplitsLinuxAndDosForms)
{
    struct {
        const char* path;
        dc_path_parts expected;
    } const cases[] = {
        {"C:\\UTIL\\DAYCOUNT.EXE", {"C:", "\\UTIL\\", "DAYCOUNT", ".EXE"}},
        {"/usr/bin/daycount", {"", "/usr/bin/", "daycount", ""}},
        {"daycount", {"", "", "daycount", ""}},
        {"C:DAYCOUNT.EXE", {"C:", "", "DAYCOUNT", ".EXE"}},
        {"./build/day.count.v2", {"", "./build/", "day.count", ".v2"}},
        {"D:\\BBS/Mixed\\long-program-name.binary", {"D:", "\\BBS/Mixed\\", "long-program-name", ".binary"}},
        {"\\DIR.X\\NAME", {"", "\\DIR.X\\", "NAME", ""}},
        {"/opt/", {"", "/opt/", "", ""}},
        {"", {"", "", "", ""}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.path);
        dc_path_parts got{"stale", "stale", "stale", "stale"};
        sys_split_path(each.path, got);
        EXPECT_EQ(got.drive, each.expected.drive);
        EXPECT_EQ(got.directory, each.expected.directory);
        EXPECT_EQ(got.name, each.expected.name);
        EXPECT_EQ(got.extension, each.expected.extension);
    }
    dc_path_parts none{"stale", "stale", "stale", "stale"};
    sys_split_path(nullptr, none);
    EXPECT_EQ(none.drive, "");
    EXPECT_EQ(none.directory, "");
    EXPECT_EQ(none.name, "");
    EXPECT_EQ(none.extension, "");
}

}  // namespace
