// Every echo at once, in-process: one row per echo, from the very file that
// the echo age check finds for it, across the current drive and C, D, E.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "app/day_state.h"
#include "app/echo_report.h"
#include "app/echo_search.h"
#include "support/drive_map.h"
#include "support/run_binary.h"

namespace {

namespace fs = std::filesystem;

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
        EXPECT_TRUE(echo_find_all(list));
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
        ASSERT_EQ(echo_find(std::get<0>(each).c_str(), checked, nullptr), echo_lookup::found);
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
