// The file search's one read of a directory: sys_find_first keeps the
// matches it read, so sys_find_next needs the directory no more, and
// sys_find_each hands over each match as it reads it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <daycount/platform/system.h>

#include "platform/core/heap.h"
#include "support/drive_map.h"
#include "support/run_binary.h"

namespace {

namespace fs = std::filesystem;

class FindOnce : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = fs::canonical(make_scratch_dir()).string();
        drives.save();
        drive_map_guard::map('C', scratch);
        fs::create_directories(scratch + "/MailIn/F0000123.E01");  // a directory: not taken
        for (const char* name : {"F3700123.E01", "f3500123.e01", "F3600123.E01", "FXXXX123.E01", "F3600999.E01"})
            write_file(scratch + "/MailIn/" + name, "");
    }
    void TearDown() override
    {
        drives.restore();
        remove_tree(scratch);
    }

    std::string scratch;
    drive_map_guard drives;
};

TEST_F(FindOnce, NextMatchesComeFromTheOneReadEvenWhenTheDirectoryIsGone)
{
    find_result found;
    ASSERT_EQ(sys_find_first("C:\\MAILIN\\F????123.E01", found, 0), 0);
    EXPECT_STREQ(found.name, "F3600123.E01");
    fs::remove_all(scratch + "/MailIn");
    std::vector<std::string> rest;
    while (sys_find_next(found) == 0)
        rest.emplace_back(found.name);
    EXPECT_EQ(rest, (std::vector<std::string>{"F3700123.E01", "FXXXX123.E01", "f3500123.e01"}));
    EXPECT_EQ(sys_find_next(found), -1);
}

TEST_F(FindOnce, ASearchEndedEarlyOrStartedAgainLetsItsMatchesGo)
{
    // Under the leak checker each record's matches must be released.
    find_result found;
    ASSERT_EQ(sys_find_first("C:\\MAILIN\\F*", found, 0), 0);
    ASSERT_EQ(sys_find_first("C:\\MAILIN\\F????123.E01", found, 0), 0);  // the first search's matches go
    EXPECT_STREQ(found.name, "F3600123.E01");
    sys_find_close(found);
    EXPECT_EQ(sys_find_next(found), -1);
    find_result left_open;
    ASSERT_EQ(sys_find_first("C:\\MAILIN\\F*", left_open, 0), 0);  // released with the record
}

bool collect_names(void* context, const char* name, size_t length)
{
    static_cast<std::multiset<std::string>*>(context)->emplace(name, length);
    return true;
}

bool stop_at_first(void* context, const char* name, size_t length)
{
    static_cast<std::multiset<std::string>*>(context)->emplace(name, length);
    return false;
}

TEST_F(FindOnce, EachMatchIsHandedOverOnceWithItsDirectory)
{
    std::multiset<std::string> names;
    dc_path_buffer directory;
    ASSERT_EQ(sys_find_each("c:\\mailin\\F????123.E01", 0, collect_names, &names, &directory), 0);
    EXPECT_EQ(names, (std::multiset<std::string>{"F3600123.E01", "F3700123.E01", "FXXXX123.E01", "f3500123.e01"}));
    EXPECT_EQ(std::string(directory.view()), scratch + "/MailIn");

    names.clear();
    ASSERT_EQ(sys_find_each("C:\\MAILIN\\F????123.E01", dc_find_directory, stop_at_first, &names, nullptr), 0);
    EXPECT_EQ(names.size(), 1u);

    names.clear();
    errno = 0;
    EXPECT_EQ(sys_find_each("C:\\NOPE\\F????123.E01", 0, collect_names, &names, &directory), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(names.empty());
    // A directory not found is named as far as it was found, for messages.
    EXPECT_EQ(std::string(directory.view()), scratch + "/NOPE");
    // A directory with no match is still a directory read.
    EXPECT_EQ(sys_find_each("C:\\MAILIN\\G*", 0, collect_names, &names, nullptr), 0);
    EXPECT_TRUE(names.empty());
}

TEST_F(FindOnce, MatchesThatCannotBeKeptAreAFailureNotNothingFound)
{
    // 20 more matches: the first block of 16 fills and must grow.
    for (int i = 0; i < 20; ++i)
        write_file(scratch + "/MailIn/G" + std::to_string(1000 + i) + ".E01", "");
    const size_t block = 13;  // one kept name
    struct limit_case {
        const char* pattern;
        size_t room;  // bytes the heap may still hand out
    };
    for (limit_case c : {limit_case{"C:\\MAILIN\\F????123.E01", 0},
                         limit_case{"C:\\MAILIN\\G*.E01", 16 * block}}) {
        find_result found;
        mem_set_limit(mem_in_use() + c.room);
        errno = 0;
        int status = sys_find_first(c.pattern, found, 0);
        int error = errno;
        mem_set_limit(SIZE_MAX);
        EXPECT_EQ(status, -1) << c.pattern;
        EXPECT_EQ(error, ENOMEM) << c.pattern;
        EXPECT_EQ(found.match_count, 0u) << c.pattern;
        // With the heap back the same search finds its matches.
        EXPECT_EQ(sys_find_first(c.pattern, found, 0), 0) << c.pattern;
    }
    find_result none;
    errno = 0;
    EXPECT_EQ(sys_find_first("C:\\MAILIN\\NOSUCH*", none, 0), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(sys_find_first("C:\\NOWHERE\\*", none, 0), -1);
    EXPECT_EQ(errno, ENOENT);
}

}  // namespace
