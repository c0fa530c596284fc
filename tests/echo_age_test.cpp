// The echo age check in-process: the age and not-found windows, the order of
// the search over the current drive and C, D, E, names that are no control
// files, and arguments too short or holding separators.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/console_state.h"
#include "support/app_fixture.h"
#include "support/drive_map.h"
#include "support/run_binary.h"
#include "support/screen_text.h"

namespace {

namespace fs = std::filesystem;

// Drives C, D and E and a fourth, H, holding the working directory; each
// with an empty \MAILIN\.  The clock stands on 25 December 1996, day 3646.
class EchoAge : public app_fixture {
protected:
    void SetUp() override
    {
        app_fixture::SetUp();
        drives.save();
        for (char letter : {'C', 'D', 'E', 'H'}) {
            std::string drive = scratch + "/drive-" + letter;
            fs::create_directories(drive + "/MailIn");
            drive_map_guard::map(letter, drive);
        }
        fs::current_path(scratch + "/drive-H");
    }
    void TearDown() override
    {
        drives.restore();
        app_fixture::TearDown();
    }

    void put(char drive, const std::string& name)
    {
        write_file(scratch + "/drive-" + drive + "/MailIn/" + name, "");
    }
    // A row of the echo window (0 is its top frame row), blanks trimmed.
    static std::string echo_row(int row)
    {
        std::string text = rows(26, 14 + row, 55, 14 + row);
        size_t first = text.find_first_not_of(' ');
        size_t last = text.find_last_not_of(' ');
        return first == std::string::npos ? "" : text.substr(first, last - first + 1);
    }

    drive_map_guard drives;
};

TEST_F(EchoAge, AgeWindowForAFileOnDriveD)
{
    put('D', "F3600123.E01");
    EXPECT_EQ(run({"e01/123"}), 0);
    EXPECT_EQ(rows(25, 14, 58, 21),
              "╔══════════════════════════════╗  \n"
              "║                              ║██\n"
              "║           E01/123            ║██\n"
              "║         Is Currently         ║██\n"
              "║         46 Days Old          ║██\n"
              "║                              ║██\n"
              "╚═V2.0═════════════════ZIDrozu═╝██\n"
              "   ███████████████████████████████");
    // E01 and 123 white, the slash yellow; the age white, "Days Old" blue;
    // the marks blue, ZID light red and rozu light blue.
    EXPECT_EQ(attrs(37, 16, 43, 16), "3F3F3F3E3F3F3F");
    EXPECT_EQ(attrs(35, 18, 45, 18), "3F3F3F3131313131313131");
    EXPECT_EQ(attrs(27, 20, 30, 20), "31313131");
    EXPECT_EQ(attrs(48, 20, 54, 20), "3C3C3C39393939");
    // The result window stays above it.
    EXPECT_EQ(rows(35, 9, 45, 10), "Netmail Day\n    3646   ");
}

TEST_F(EchoAge, NotFoundWindowShowsTheWholeArgument)
{
    EXPECT_EQ(run({"E01/123XYZ"}), 0);
    EXPECT_EQ(rows(25, 14, 58, 21),
              "╔══════════════════════════════╗  \n"
              "║                              ║██\n"
              "║     No F CTL Files Could     ║██\n"
              "║   Be Found On Drives C - E   ║██\n"
              "║     For Echo: E01/123XYZ     ║██\n"
              "║                              ║██\n"
              "╚═V2.0═════════════════ZURzedi═╝██\n"
              "   ███████████████████████████████");
    // The label yellow on red, the argument white.
    EXPECT_EQ(attrs(31, 18, 50, 18), "4E4E4E4E4E4E4E4E4E4E4F4F4F4F4F4F4F4F4F4F");
}

TEST_F(EchoAge, SearchesTheCurrentDriveThenCDAndE)
{
    struct {
        std::vector<std::pair<char, const char*>> files;
        const char* age_row;  // row 4 of the age window; nullptr: not found
    } const cases[] = {
        {{{'H', "F3000123.E01"}, {'C', "F3600123.E01"}}, "646 Days Old"},
        {{{'E', "F3640123.E01"}, {'D', "F3600123.E01"}, {'C', "F3500123.E01"}}, "146 Days Old"},
        {{{'E', "F3640123.E01"}, {'D', "F3600123.E01"}}, "46 Days Old"},
        {{{'E', "F3640123.E01"}}, "6 Days Old"},
        // The first in byte order; case does not matter.
        {{{'C', "F3600123.E01"}, {'C', "f3500123.e01"}, {'C', "F3550123.E01"}}, "96 Days Old"},
        // A later day gives a negative age.
        {{{'C', "F3650123.E01"}}, "-4 Days Old"},
        // Other echoes and other names do not count.
        {{{'C', "F3600124.E01"}, {'C', "F3600123.E02"}, {'C', "G3600123.E01"}, {'C', "F360123.E01"}}, nullptr},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.age_row ? each.age_row : "not found");
        for (char drive : {'C', 'D', 'E', 'H'}) {
            fs::remove_all(scratch + "/drive-" + drive + "/MailIn");
            fs::create_directories(scratch + "/drive-" + drive + "/MailIn");
        }
        for (const auto& [drive, name] : each.files)
            put(drive, name);
        console_reset();
        day_state_reset();
        EXPECT_EQ(run({"E01/123"}), 0);
        EXPECT_EQ(echo_row(4), each.age_row ? each.age_row : "For Echo: E01/123");
    }
}

TEST_F(EchoAge, DayIsReadFromCharactersTwoToFiveOnly)
{
    struct {
        const char* name;
        const char* age_row;  // nullptr: not a control file
    } const cases[] = {
        {"F12AB123.E01", "3634 Days Old"},
        {"F-001123.E01", "3647 Days Old"},
        {"F 042123.E01", "3604 Days Old"},
        {"F0000123.E01", "3646 Days Old"},
        {"FABCD123.E01", nullptr},
        {"F----123.E01", nullptr},
        {"F+ 12123.E01", nullptr},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        fs::remove_all(scratch + "/drive-C/MailIn");
        fs::create_directories(scratch + "/drive-C/MailIn");
        put('C', each.name);
        console_reset();
        day_state_reset();
        EXPECT_EQ(run({"E01/123"}), 0);
        EXPECT_EQ(echo_row(4), each.age_row ? each.age_row : "For Echo: E01/123");
    }
}

TEST_F(EchoAge, NameThatIsNoControlFileLetsTheSearchGoOn)
{
    // In the same directory: "F----" comes first in byte order.
    put('C', "F----123.E01");
    put('C', "F3000123.E01");
    // On the next drive: the current drive's only match is no control file.
    put('H', "FXXXX123.E01");
    EXPECT_EQ(run({"E01/123"}), 0);
    EXPECT_EQ(echo_row(4), "646 Days Old");
}

TEST_F(EchoAge, ShortArgumentsAndSeparatorsFindNothing)
{
    // What a pattern built from separators would reach: \MAILIN\F????\12.E01.
    const std::string odd = scratch + "/drive-C/MailIn/F????";
    fs::create_directories(odd);
    write_file(odd + "/12.E01", "");
    put('C', "F3600123.E12");
    put('C', "F3600000.E12");
    for (const char* argument : {"E12/", "E12/1", "E12/12", "E01/\\12", "E01/1/2"}) {
        SCOPED_TRACE(argument);
        console_reset();
        day_state_reset();
        EXPECT_EQ(run({argument}), 0);
        EXPECT_EQ(echo_row(2), "No F CTL Files Could");
        EXPECT_EQ(echo_row(4), std::string("For Echo: ") + argument);
    }
}

}  // namespace
