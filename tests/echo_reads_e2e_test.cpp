// How much of a MAILIN directory the echo search reads, counted in the real
// binary by a preloaded library (support/count_dir_reads.c): every entry
// that readdir hands back.  Names that match an echo's pattern but carry no
// day must not make the search read the directory again.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_binary.h"

namespace {

namespace fs = std::filesystem;

class EchoReads : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = make_scratch_dir();
        ASSERT_FALSE(scratch.empty());
        fs::create_directories(scratch + "/c/MAILIN");
        mailin = scratch + "/d/MailIn";
        fs::create_directories(mailin);
        fs::create_directories(scratch + "/d/work");
    }
    void TearDown() override { remove_tree(scratch); }

    // `count` names F<four letters>123.E01: each matches the echo E01/123,
    // none carries a day.  Upper case, so in byte order they all come before
    // the one real control file, "f3600123.e01".
    void fill_with_dayless_names(int count)
    {
        for (int i = 0; i < count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "F%c%c%c%c123.E01", 'A' + i / 676 % 26, 'A' + i / 26 % 26,
                          'A' + i % 26, 'X');
            write_file(mailin + "/" + name, "");
        }
        write_file(mailin + "/f3600123.e01", "");
    }

    struct counted {
        run_result run;
        long opens = -1, entries = -1;
    };
    // The program run from inside drive D (the current drive, also named
    // as D:), with C: mapped to an empty MAILIN.
    counted run(const std::vector<std::string>& args)
    {
        const std::string counts = scratch + "/reads";
        fs::remove(counts);
        counted got;
        got.run = run_daycount({.args = args,
                                .env = {"GTPATH=" + scratch, "DAYCOUNT_DRIVE_C=" + scratch + "/c",
                                        "DAYCOUNT_DRIVE_D=" + scratch + "/d",
                                        std::string("LD_PRELOAD=") + DIR_READS_LIBRARY,
                                        "DIR_READS_FILE=" + counts,
                                        // a sanitizer runtime would insist on coming first
                                        "ASAN_OPTIONS=verify_asan_link_order=0"},
                                .working_dir = scratch + "/d/work"});
        std::FILE* in = std::fopen(counts.c_str(), "r");
        if (in) {
            if (std::fscanf(in, "%ld %ld", &got.opens, &got.entries) != 2)
                got.opens = got.entries = -1;
            std::fclose(in);
        }
        return got;
    }

    std::string scratch, mailin;
};

TEST_F(EchoReads, DaylessNamesNeverMakeASearchReadItsDirectoryAgain)
{
    const int dayless = 600;
    fill_with_dayless_names(dayless);
    // The directory's entries: the names, the control file, "." and "..".
    const long entries = dayless + 3;
    // The other directories the run looks into are nearly empty.
    const long slack = 50;
    struct {
        std::vector<std::string> args;
        const char* shows;
    } const cases[] = {
        {{"E01/123"}, "Days Old"},
        {{"--age", "E01/123", "--verbose"}, "/MailIn/f3600123.e01\n"},
        {{"--echoes"}, "\nE01/123  D:  "},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.args[0]);
        counted got = run(each.args);
        EXPECT_EQ(got.run.status, 0) << got.run.err;
        EXPECT_NE(got.run.out.find(each.shows), std::string::npos) << got.run.out;
        ASSERT_GE(got.entries, 0) << "the counting library reported nothing";
        EXPECT_LE(got.entries, entries + slack) << "read MAILIN's " << entries << " entries "
                                                << got.entries / entries << " times (" << got.opens
                                                << " directories opened)";
    }
}

}  // namespace
