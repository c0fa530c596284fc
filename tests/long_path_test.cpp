// Paths that the host cannot take as one path: a working directory, a drive
// directory or a resolved path longer than PATH_MAX fails with ENAMETOOLONG
// and is never used cut to fit; a search in a directory that leaves room
// only for short names still returns each of them.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <daycount/platform/system.h>

#include "platform/core/dos_path.h"
#include "support/drive_map.h"
#include "support/run_binary.h"

namespace {

// Removes `name` below the directory `at` with everything in it, however
// deep (std::filesystem cannot remove what is longer than a host path).
void remove_below(int at, const char* name)
{
    int fd = openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        unlinkat(at, name, 0);
        return;
    }
    if (DIR* listing = fdopendir(fd)) {
        while (const dirent* entry = readdir(listing)) {
            std::string each = entry->d_name;
            if (each != "." && each != "..")
                remove_below(fd, each.c_str());
        }
        closedir(listing);
    }
    unlinkat(at, name, AT_REMOVEDIR);
}

class LongPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = std::filesystem::canonical(make_scratch_dir()).string();
        drives.save();
        std::filesystem::create_directories(scratch + "/c/Util");
        write_file(scratch + "/c/Util/Tool.exe", "x");
        setenv("DAYCOUNT_DRIVE_C", (scratch + "/c").c_str(), 1);
        std::filesystem::current_path(scratch + "/c/Util");
    }
    void TearDown() override
    {
        drives.restore();
        remove_below(AT_FDCWD, scratch.c_str());
    }

    static std::string here()
    {
        std::vector<char> buffer(1 << 16);
        return getcwd(buffer.data(), buffer.size()) ? buffer.data() : "";
    }
    // Makes and enters directories below the working directory until its
    // host path is exactly `length` bytes long.
    static void dig_to(size_t length)
    {
        for (size_t now = here().size(); now < length; now = here().size()) {
            size_t room = length - now - 1;
            ASSERT_GT(room, 0u);
            std::string name(room < 200 ? room : 200, 'd');
            ASSERT_EQ(mkdir(name.c_str(), 0755), 0);
            ASSERT_EQ(chdir(name.c_str()), 0);
        }
    }

    std::string scratch;
    drive_map_guard drives;
};

struct long_case {
    const char* path;
    const char* expected;  // below the scratch directory; nullptr: ENAMETOOLONG
};

TEST_F(LongPath, WorkingDirectoryLongerThanAHostPathFailsWhatDependsOnIt)
{
    dig_to(PATH_MAX + 100);  // inside drive C
    ASSERT_EQ(mkdir("sub", 0755), 0);
    setenv("DAYCOUNT_DRIVE_X", "sub", 1);  // relative: below the working directory
    const long_case cases[] = {
        {"\\NEW.BAT", nullptr},  // the current drive cannot be told
        {"\\UTIL\\TOOL.EXE", nullptr},
        {"NEW.BAT", nullptr},
        {"C:NEW.BAT", nullptr},
        {"X:\\NEW.BAT", nullptr},
        {"C:\\UTIL\\TOOL.EXE", "c/Util/Tool.exe"},  // no working directory needed
        {"C:\\NEW.BAT", "c/NEW.BAT"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.path);
        dos_resolved got = dos_resolve(each.path, dos_lookup::create);
        if (each.expected) {
            EXPECT_TRUE(got.ok);
            EXPECT_EQ(got.host.view(), scratch + "/" + each.expected);
        } else {
            EXPECT_FALSE(got.ok) << got.host.view();
            EXPECT_EQ(got.error, ENAMETOOLONG);
        }
    }
}

TEST_F(LongPath, DriveDirectoryLongerThanAHostPathIsNameTooLong)
{
    // Neither is there, so neither goes through realpath.
    setenv("DAYCOUNT_DRIVE_X", std::string(PATH_MAX, 'r').c_str(), 1);
    setenv("DAYCOUNT_DRIVE_Y", ("/" + std::string(PATH_MAX, 'a')).c_str(), 1);
    EXPECT_EQ(dos_current_drive(), 'C');
    for (const char* path : {"X:NEW.BAT", "X:\\NEW.BAT", "Y:NEW.BAT", "Y:\\NEW.BAT"}) {
        SCOPED_TRACE(path);
        dos_resolved got = dos_resolve(path, dos_lookup::create);
        EXPECT_FALSE(got.ok) << got.host.view();
        EXPECT_EQ(got.error, ENAMETOOLONG);
    }
    EXPECT_EQ(file_create("X:NEW.BAT"), nullptr);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_FALSE(std::filesystem::exists(scratch + "/c/Util/NEW.BAT"));
}

TEST_F(LongPath, MessagePathOfAPathTooLongForTheHostNamesNoOtherFile)
{
    dig_to(3000);
    const std::string root = here();
    setenv("DAYCOUNT_DRIVE_E", root.c_str(), 1);
    const std::string component(1100, 'x');
    const std::string dos = "E:\\" + component + "\\SETQUORB.BAT";
    dos_resolved got = dos_resolve(dos, dos_lookup::create);
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.error, ENAMETOOLONG);
    // As much of the whole host path as fits; never a shorter, other path.
    const std::string whole = root + "/" + component + "/SETQUORB.BAT";
    const std::string host(got.host.view());
    EXPECT_EQ(whole.substr(0, host.size()), host);
    const std::string message(sys_host_path(dos.c_str()).view());
    EXPECT_EQ(whole.substr(0, message.size()), message);
}

TEST_F(LongPath, SearchWhereOnlyShortNamesFitReturnsEachOfThem)
{
    dig_to(PATH_MAX - 11);  // room for names of up to 9 characters
    std::vector<std::string> expected;
    for (int i = 0; i < 10; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%d.E01", i);
        expected.emplace_back(name);
        write_file(here() + "/" + expected.back(), "x");
    }
    // Names of 12 characters match too, but cannot be named in here; many of
    // them, so that the directory's order puts some before the short ones.
    for (int i = 0; i < 30; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Z%d000.E01", 1000 + i);
        write_file(name, "x");
    }
    std::vector<std::string> names;
    find_result found;
    for (int got = sys_find_first("*.E01", found, 0); got == 0; got = sys_find_next(found))
        names.emplace_back(found.name);
    EXPECT_EQ(names, expected);
}

}  // namespace
