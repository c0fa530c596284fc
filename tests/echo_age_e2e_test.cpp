// The echo age check run as a user runs it, with drives mapped to scratch
// directories and the clock on 25 December 1996 (day 3646).
#include <gtest/gtest.h>

#include <filesystem>

#include "support/run_binary.h"

namespace {

// Runs the built program as a child process and searches the screen text it prints for the echo
// window. Each test maps drives to directories under a fresh scratch directory, plants empty
// control files there and passes one echo argument. The day sits in the file name, so the age
// expected is 3646 less that number. The scratch directory must exist before a drive is made, and
// it goes away with everything in it after the test.
class EchoAgeProgram : public ::testing::Test {
protected:
    void SetUp() override { scratch = make_scratch_dir(); }
    void TearDown() override { remove_tree(scratch); }

    std::string drive(const char* name)
    {
        std::string dir = scratch + "/" + name;
        std::filesystem::create_directories(dir);
        return dir;
    }
    // The file stays empty because its name alone carries the echo and the day. The directory may
    // exist already, so several files can go into one.
    void control_file(const std::string& dir, const char* name)
    {
        std::filesystem::create_directories(dir);
        write_file(dir + "/" + name, "");
    }
    // The environment is taken by value, so the additions here don't reach the caller. With no
    // working directory given, the program starts in the scratch directory, which lies above the
    // drives' directories, so none of them is the current drive.
    run_result run(const char* argument, std::vector<std::string> env,
                   const std::string& working_dir = "")
    {
        env.push_back("GTPATH=" + scratch);
        env.push_back("TZ=UTC");
        return run_daycount({.args = {argument},
                             .env = env,
                             .fake_clock = "1996-12-25 12:00:00",
                             .working_dir = working_dir.empty() ? scratch : working_dir});
    }
    // Rows 14-21 of the text screen (the echo window and its shadow).
    static std::string echo_rows(const std::string& screen)
    {
        std::string out;
        size_t at = 0;
        // Rows count from 1. A last line without a newline leaves the start one past the end,
        // which stops the loop before substr could throw; a short screen just gives fewer rows.
        for (int row = 1; row <= 21 && at <= screen.size(); ++row) {
            size_t end = screen.find('\n', at);
            if (end == std::string::npos)
                end = screen.size();
            if (row >= 14)
                out += screen.substr(at, end - at) + "\n";
            at = end + 1;
        }
        return out;
    }

    std::string scratch;
};

TEST_F(EchoAgeProgram, AgeOfAControlFileOnDriveD)
{
    std::string d = drive("fido");
    control_file(d + "/MAILIN", "F3600123.E01");
    run_result r = run("e01/123", {"DAYCOUNT_DRIVE_D=" + d});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(echo_rows(r.out),
              "                        ╔══════════════════════════════╗\n"
              "                        ║                              ║██\n"
              "                        ║           E01/123            ║██\n"
              "                        ║         Is Currently         ║██\n"
              "                        ║         46 Days Old          ║██\n"
              "                        ║                              ║██\n"
              "                        ╚═V2.0═════════════════ZIDrozu═╝██\n"
              "                           ███████████████████████████████\n")
        << r.out;
    EXPECT_NE(r.out.find("Netmail Day"), std::string::npos) << "the result window is above";
}

// Directory and file are lower case while the argument is upper case. Day 3700 lies ahead of the
// clock: 3646 - 3700 = -54.
TEST_F(EchoAgeProgram, NamesAreFoundWhateverTheirCase)
{
    std::string d = drive("fido");
    control_file(d + "/mailin", "f3700123.e01");
    run_result r = run("E01/123", {"DAYCOUNT_DRIVE_D=" + d});
    EXPECT_NE(r.out.find("-54 Days Old"), std::string::npos) << r.out;
}

TEST_F(EchoAgeProgram, CurrentDriveIsSearchedFirst)
{
    std::string c = drive("c"), e = drive("e");
    control_file(c + "/MAILIN", "F3000123.E01");
    control_file(e + "/MAILIN", "F3640123.E01");
    // Two levels below E's directory, so E has to be found as the current drive from a parent of
    // the working directory.
    std::string inside_e = e + "/work/deeper";
    std::filesystem::create_directories(inside_e);
    run_result r =
        run("E01/123", {"DAYCOUNT_DRIVE_C=" + c, "DAYCOUNT_DRIVE_E=" + e}, inside_e);
    // The leading blank matters: without it, C's "646 Days Old" would match too.
    EXPECT_NE(r.out.find(" 6 Days Old"), std::string::npos) << r.out;
    r = run("E01/123", {"DAYCOUNT_DRIVE_C=" + c, "DAYCOUNT_DRIVE_E=" + e});
    EXPECT_NE(r.out.find("646 Days Old"), std::string::npos) << "drive C before E\n" << r.out;
}

TEST_F(EchoAgeProgram, NothingFoundShowsTheWholeArgument)
{
    std::string d = drive("fido");
    control_file(d + "/MAILIN", "F3600999.E01");
    run_result r = run("E01/123XYZ", {"DAYCOUNT_DRIVE_D=" + d});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("No F CTL Files Could"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Be Found On Drives C - E"), std::string::npos);
    EXPECT_NE(r.out.find("For Echo: E01/123XYZ"), std::string::npos);
}

// Arguments that are too short or would leave \MAILIN\ find nothing, even
// where a file outside it would match.
TEST_F(EchoAgeProgram, ShortAndHostileArgumentsNeverLeaveMailin)
{
    std::string d = drive("fido");
    control_file(d + "/MAILIN", "F3600123.E01");
    control_file(d, "F3600..\\.E01");
    control_file(d + "/MAILIN/sub", "F3600123.E01");
    for (const char* argument : {"E12/", "E12/3", "E01/..\\", "E01/../", "E01/%s%n",
                                 "E01/\\.."}) {
        run_result r = run(argument, {"DAYCOUNT_DRIVE_D=" + d});
        EXPECT_EQ(r.status, 0) << argument;
        EXPECT_NE(r.out.find("No F CTL Files Could"), std::string::npos) << argument << "\n"
                                                                         << r.out;
        EXPECT_NE(r.out.find("Netmail Day"), std::string::npos) << argument;
    }
}

}  // namespace
