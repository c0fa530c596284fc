// Every echo at once, in-process: one row per echo, from the very file that
// the echo age check finds for it, across the current drive and C, D, E.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "app/echo_report.h"
#include "app/echo_search.h"
#include "app/netmail_day.h"
#include "app/print_day.h"
#include "support/drive_map.h"
#include "support/run_binary.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t today = 3646;  // 25 December 1996

// Drives C, D and E and a fourth, H, holding the working directory.
class EchoOverview : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = fs::canonical(make_scratch_dir()).string();
        drives.save();
        for (char letter : {'C', 'D', 'E', 'H'}) {
            fs::create_directories(drive(letter) + "/MAILIN");
            drive_map_guard::map(letter, drive(letter));
        }
        fs::current_path(drive('H'));
    }
    void TearDown() override
    {
        drives.restore();
        remove_tree(scratch);
    }

    std::string drive(char letter) const { return scratch + "/drive-" + letter; }
    void put(char letter, const std::string& name) { write_file(drive(letter) + "/MAILIN/" + name, ""); }

    using row = std::tuple<std::string, char, int32_t, std::string>;  // echo, drive, day, name
    static row as_row(const echo_file& file) { return {file.echo, file.drive, file.day, file.name}; }
    static std::vector<row> all_rows()
    {
        echo_list list;
        EXPECT_TRUE(echo_find_all(today, list));
        std::vector<row> rows;
        for (size_t i = 0; i < list.count; ++i)
            rows.push_back(as_row(list.rows[i]));
        echo_list_free(list);
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    std::string scratch;
    drive_map_guard drives;
};

TEST_F(EchoOverview, EachEchoGetsTheFileTheCheckFinds)
{
    // The current drive before C.
    put('H', "F3000123.E01");
    put('C', "F3600123.E01");
    // A drive whose only name carries no day does not end the search.
    put('C', "FXXXX200.E02");
    put('D', "F3500200.E02");
    // Case does not part an echo; the first name in byte order counts.
    put('C', "f3400300.e03");
    put('C', "F3450300.E03");
    put('C', "F----300.E03");
    put('E', "F3640400.E04");
    // No control files: the wrong length, letter or extension, no day.
    for (const char* name : {"F360123.E01", "F36001234.E01", "G3600500.E05", "F3600500.X05", "FABCD500.E05"})
        put('C', name);
    const std::vector<row> expected = {
        {"E01/123", 'H', 3000, "F3000123.E01"},
        {"E02/200", 'D', 3500, "F3500200.E02"},
        {"E03/300", 'C', 3450, "F3450300.E03"},
        {"E04/400", 'E', 3640, "F3640400.E04"},
    };
    const std::vector<row> rows = all_rows();
    EXPECT_EQ(rows, expected);
    for (const row& each : rows) {
        SCOPED_TRACE(std::get<0>(each));
        echo_file checked;
        ASSERT_EQ(echo_find(std::get<0>(each).c_str(), today, checked, nullptr), echo_lookup::found);
        EXPECT_EQ(as_row(checked), each);
    }
}

TEST_F(EchoOverview, NamesNoArgumentCanNameExactlyAreLeftOut)
{
    // An argument cannot hold a separator, and a wildcard in it would match
    // other files too.
    for (const char* name : {"F3600?23.E01", "F3600*23.E01", "F3600\\23.E01", "F3600123.E\x01" "1",
                             "F3600 23.E01", "F3600\xc3\xa9" "3.E01"})
        put('C', name);
    put('C', "F3600.23.E0#");
    EXPECT_EQ(all_rows(), (std::vector<row>{{"E0#/.23", 'C', 3600, "F3600.23.E0#"}}));
}

TEST_F(EchoOverview, DriveOfTheCurrentDriveIsItsOwnLetter)
{
    // Working inside C: the current drive is C, searched once.
    fs::current_path(drive('C'));
    put('C', "F3600123.E01");
    put('D', "F3000123.E01");
    EXPECT_EQ(all_rows(), (std::vector<row>{{"E01/123", 'C', 3600, "F3600123.E01"}}));
}

// Four characters end at day 9999: from day 10000 on, four digits are the
// latest day not after today that ends in them.
TEST(EchoFileDay, FourDigitsFromDay10000AreTheLatestDayNotAfterToday)
{
    struct {
        const char* characters;
        int32_t today;
        int32_t day;  // INT32_MIN: not a control file
    } const cases[] = {
        // Before day 10000, as "%4ld" reads them, ahead of today included.
        {"3600", 3646, 3600},
        {"9999", 3646, 9999},
        {"9999", 9999, 9999},
        {"0000", 9999, 0},
        // 25 December 2026, day 14603.
        {"4600", 14603, 14600},
        {"4603", 14603, 14603},
        {"4604", 14603, 4604},    // ahead of today: about 10,000 days old
        {"9999", 14603, 9999},
        {"3600", 14603, 13600},
        {"0000", 14603, 10000},
        {"0042", 10000, 42},      // on day 10000 itself
        {"0000", 10000, 10000},
        {"0000", 41272, 40000},   // 31 December 2099
        {"1272", 41272, 41272},
        // Not four digits: read as ever.
        {"12AB", 14603, 12},
        {"-001", 14603, -1},
        {" 042", 14603, 42},
        {"123", 14603, 123},      // a name cut short
        {"ABCD", 14603, INT32_MIN},
        {"----", 14603, INT32_MIN},
    };
    for (const auto& each : cases) {
        int32_t day = INT32_MIN;
        bool control_file = echo_file_day(each.characters, each.today, day);
        EXPECT_EQ(control_file, each.day != INT32_MIN) << each.characters << " on " << each.today;
        if (control_file) {
            EXPECT_EQ(day, each.day) << each.characters << " on " << each.today;
        }
    }
}

TEST_F(EchoOverview, RowsCarryTheFullDayFromDay10000)
{
    put('C', "F4600123.E01");
    put('D', "F9999124.E01");
    put('E', "F3600125.E01");
    echo_list list;
    ASSERT_TRUE(echo_find_all(14603, list));
    std::vector<std::pair<std::string, int32_t>> days;
    for (size_t i = 0; i < list.count; ++i)
        days.emplace_back(list.rows[i].echo, list.rows[i].day);
    echo_list_free(list);
    std::sort(days.begin(), days.end());
    EXPECT_EQ(days, (std::vector<std::pair<std::string, int32_t>>{
                        {"E01/123", 14600}, {"E01/124", 9999}, {"E01/125", 13600}}));
    echo_file found;
    ASSERT_EQ(echo_find("E01/125", 14603, found, nullptr), echo_lookup::found);
    EXPECT_EQ(found.day, 13600);
}

TEST_F(EchoOverview, DatesOfNetmailDays)
{
    struct {
        int32_t day;
        const char* date;
    } const cases[] = {
        {0, "1987-01-01"},     {-1, "1986-12-31"},   {3600, "1996-11-09"}, {3280, "1995-12-25"},
        {4807, "2000-02-29"},  {-999, "1984-04-07"}, {9999, "2014-05-18"}, {4747, "1999-12-31"},
    };
    for (const auto& each : cases) {
        char date[netmail_date_size];
        netmail_date_text(each.day, date);
        EXPECT_STREQ(date, each.date) << each.day;
    }
}

}  // namespace
