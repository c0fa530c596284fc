// Typing a date into the entry window, with scripted keys.
#include <gtest/gtest.h>

#include "platform/core/console_state.h"
#include "platform/core/process.h"
#include "support/app_fixture.h"
#include "support/screen_text.h"

namespace {

// Each test scripts the keys, runs the program with an argument that opens the entry window, then
// reads what the run left in dc_console and sys_reported(). Keys must be in place before run(),
// and tests that run more than once call SetUp() and TearDown() around each run.
class DateEntry : public app_fixture {
protected:
    // Keys for a text: each byte one key, '\n' as Enter.
    static std::vector<int> typed(const std::string& text)
    {
        std::vector<int> keys;
        // The cast keeps bytes above 127 positive: where char is signed, 0xE1 would otherwise
        // become key -31 instead of 225.
        for (char c : text)
            keys.push_back(c == '\n' ? '\r' : static_cast<unsigned char>(c));
        return keys;
    }

    // Stops the run at the first wait for a key after the given keys.
    int run_until_keys_end(std::vector<int> keys)
    {
        script_keys(std::move(keys));
        return run({"/I"});
    }

    // Columns 25 to 56 are the 32 cells of the frame, borders included and the two shadow columns
    // at 57 and 58 left out.
    static std::string window_row(int row) { return rows(25, row, 56, row); }
};

// One refused field makes exactly these five events; the tests below multiply the list by the
// number of refusals.
const std::vector<dc_speaker_event> warning_tones = {
    {dc_speaker_event::tone, 300}, {dc_speaker_event::delay, 75}, {dc_speaker_event::tone, 150},
    {dc_speaker_event::delay, 75}, {dc_speaker_event::off, 0}};

// What the speaker record kept, in order.
std::vector<dc_speaker_event> heard()
{
    // The range holds only the events the record kept, which can be fewer than speaker.size()
    // reports.
    return {dc_console.speaker.begin(), dc_console.speaker.end()};
}

TEST_F(DateEntry, EntryWindowBeforeAnyKey)
{
    EXPECT_EQ(run_until_keys_end({}), exit_bad_command_line);
    // The area reaches two columns and one row past the frame, so that the shadow is compared too.
    EXPECT_EQ(rows(25, 5, 58, 12),
              "╔══════════════════════════════╗  \n"
              "║    Please Enter The Date     ║██\n"
              "║  You Would Like The NETMAIL  ║██\n"
              "║           Date For           ║██\n"
              "║         __ - __ - __         ║██\n"
              "║                              ║██\n"
              "╚═V═2.0════════════════ZURzedi═╝██\n"
              "   ███████████████████████████████");
    // The screen array counts from 0 while rows() and window_row() count from 1: [5][30] is row 6,
    // column 31, inside the title. In the attribute the high digit is the background (5, magenta)
    // and the low digit the text colour (E yellow, F white, B light cyan).
    EXPECT_EQ(dc_console.screen[5][30].attr, 0x5E);
    EXPECT_EQ(dc_console.screen[8][34].attr, 0x5F);
    EXPECT_EQ(dc_console.screen[10][26].attr, 0x5B);
    // End of input ends the run with a message below the window.
    EXPECT_EQ(row_text(22), "Date entry ended before a date was typed");
}

TEST_F(DateEntry, CursorWaitsOnTheMonthField)
{
    struct probe {
        int x = 0, y = 0;
        dc_cursor_shape shape{};
    } seen;
    // The cursor has to be read while the program waits for a key, so the key source itself takes
    // the measurement. A lambda without captures is needed for a plain function pointer; the
    // results travel through the context pointer, and seen must outlive the run.
    con_set_key_source(
        [](void* context) {
            auto* p = static_cast<probe*>(context);
            console_info info;
            con_info(info);
            // Window edge and cursor position both count from 1, hence the - 1: cursor column 1 in
            // a window starting at column 26 is screen column 26.
            p->x = info.win_left + info.cur_x - 1;
            p->y = info.win_top + info.cur_y - 1;
            p->shape = dc_console.shape;
            return dc_key_end_of_input;
        },
        &seen);
    run({"/I"});
    // Column 35 is the first underscore of the month: the border at 25, nine blanks, then the
    // field.
    EXPECT_EQ(seen.x, 35);
    EXPECT_EQ(seen.y, 9);
    EXPECT_EQ(seen.shape, dc_cursor_shape::normal);
}

TEST_F(DateEntry, TypedDateGivesItsNetmailDay)
{
    struct entry_case {
        const char* keys;
        const char* date_line;
        const char* day_line;
    };
    // The cases cover an empty year (0, so 2000), a third digit that is dropped (123 reads as 12)
    // and the century split: 86 is 2086, 87 is 1987. Day numbers count from 0 on 1 January 1987,
    // so 1 June 1987 is 31 + 28 + 31 + 30 + 31 = 151.
    for (entry_case c : {entry_case{"12\n25\n95\n", "Monday  12-25-1995", "3280"},
                         entry_case{"1\n5\n\n", "Wednesday   1-05-2000", "4752"},
                         entry_case{"123\n25\n95\n", "Monday  12-25-1995", "3280"},
                         entry_case{"6\n1\n86\n", "Saturday   6-01-2086", "36311"},
                         entry_case{"6\n1\n87\n", "Monday   6-01-1987", "151"}}) {
        // Each case needs a fresh console. The framework also calls SetUp() before the body and
        // TearDown() after it, so both must bear being called twice in a row.
        SetUp();
        script_keys(typed(c.keys));
        EXPECT_EQ(run({"/I"}), 0) << c.keys;
        EXPECT_NE(rows(26, 7, 55, 7).find(c.date_line), std::string::npos)
            << c.keys << ": " << rows(26, 7, 55, 7);
        EXPECT_NE(rows(26, 10, 55, 10).find(c.day_line), std::string::npos) << c.keys;
        // The result window covers the entry window in blue.
        EXPECT_EQ(dc_console.screen[4][24].attr, 0x1F);
        EXPECT_TRUE(dc_console.speaker.empty());
        TearDown();
    }
}

TEST_F(DateEntry, MonthOutOfRangeWarnsAndAsksAgain)
{
    // 13 is refused; the warning shows while 1, 3, Left-arrow, 2 is typed.
    std::vector<int> keys = typed("13\n");
    // Left-arrow is no single byte, so typed() cannot supply it. It erases the 3, and the field
    // reads 12.
    for (int k : std::vector<int>{'1', '3', dc_key_left, '2', '\r'})
        keys.push_back(k);
    script_keys(keys);
    EXPECT_EQ(run({"/I"}), exit_bad_command_line);  // input ends in the day field
    EXPECT_EQ(window_row(9), "║         12 - __ - __         ║");
    // A single set of tones shows that the second attempt was accepted.
    EXPECT_EQ(heard(), warning_tones);
}

TEST_F(DateEntry, WarningTextAndRedrawnPlaceholder)
{
    script_keys(typed("13\n"));
    run({"/I"});
    EXPECT_EQ(window_row(10), "║  Month Must Be From 1 - 12   ║");
    EXPECT_EQ(rows(28, 10, 52, 10), "Month Must Be From 1 - 12");
    EXPECT_EQ(dc_console.screen[9][27].attr, 0x5F);
    EXPECT_EQ(window_row(9), "║         __ - __ - __         ║");
}

TEST_F(DateEntry, WarningIsWipedWhenTheNextAttemptIsRead)
{
    script_keys(typed("0\n12\n"));
    run({"/I"});
    EXPECT_EQ(window_row(10), "║                              ║");
    // The warning's letters had attribute 0x5F; 0x50 here shows that the wipe rewrote the colour
    // as well as the text.
    EXPECT_EQ(dc_console.screen[9][30].attr, 0x50);
}

TEST_F(DateEntry, DayOutOfRangeRedrawsTheLineFromTheMonth)
{
    script_keys(typed("12\n32\n"));
    run({"/I"});
    EXPECT_EQ(window_row(10), "║   Day Must Be From 1 - 31    ║");
    EXPECT_EQ(window_row(9), "║         12 - __ - __         ║");
    // The month and the blank after it in yellow, the rest in white.
    EXPECT_EQ(attrs(35, 9, 46, 9), "5E5E5E5F5F5F5F5F5F5F5F5F");
    EXPECT_EQ(heard(), warning_tones);
}

TEST_F(DateEntry, EmptyOrNonNumericFieldsAreOutOfRange)
{
    // Refused in turn are an empty month, x, an empty day and -1, which makes four warnings. Each
    // refusal asks for the same field again, so the 12 already accepted stays.
    script_keys(typed("\nx\n12\n\n-1\n25\n95\n"));
    EXPECT_EQ(run({"/I"}), 0);
    std::vector<dc_speaker_event> four_warnings;
    for (int i = 0; i < 4; ++i)
        four_warnings.insert(four_warnings.end(), warning_tones.begin(), warning_tones.end());
    EXPECT_EQ(heard(), four_warnings);
    EXPECT_NE(rows(26, 10, 55, 10).find("3280"), std::string::npos);
}

TEST_F(DateEntry, SpeakerRecordKeepsTheFirstEventsAndCountsThemAll)
{
    // Fourteen refused months: 70 events, of which the record keeps 64.
    std::string keys;
    for (int i = 0; i < 14; ++i)
        keys += "13\n";
    script_keys(typed(keys + "12\n25\n95\n"));
    EXPECT_EQ(run({"/I"}), 0);
    std::vector<dc_speaker_event> kept;
    // Whole warnings overshoot the capacity (13 × 5 = 65), so the resize cuts the last one after
    // its fourth event.
    while (kept.size() < dc_speaker_record::capacity)
        kept.insert(kept.end(), warning_tones.begin(), warning_tones.end());
    kept.resize(dc_speaker_record::capacity);
    EXPECT_EQ(heard(), kept);
    // size() counts all 70 events and back() gives the 70th, although iteration stops at the 64th.
    EXPECT_EQ(dc_console.speaker.size(), 14 * warning_tones.size());
    EXPECT_EQ(dc_console.speaker.back(), warning_tones.back());
    EXPECT_NE(rows(26, 10, 55, 10).find("3280"), std::string::npos);
}

// The 8 after the 9 matters: were the 9 kept, the month would read 91 and be refused.
TEST_F(DateEntry, EditingKeys)
{
    // Backspace on an empty field does nothing; 0x7F and 0x08 both erase;
    // other extended keys are ignored; a third character is ignored.
    std::vector<int> keys = {8, 0x7F, '9', 8, '1', dc_key_extended + 72, '2', '7', '\r'};
    for (int k : typed("2\n95\n"))
        keys.push_back(k);
    // Month 12: day 2, year 95.
    script_keys(keys);
    EXPECT_EQ(run({"/I"}), 0);
    EXPECT_NE(rows(26, 7, 55, 7).find("Saturday  12-02-1995"), std::string::npos)
        << rows(26, 7, 55, 7);
}

TEST_F(DateEntry, DayThatDoesNotExistIsRefusedByTheClock)
{
    // Day 30 passes the field check, which knows only 1 to 31, so no tones sound. The date is
    // refused once all three fields are in, and the window shows 12-25-1996 instead of the typed
    // date.
    script_keys(typed("2\n30\n96\n"));
    EXPECT_EQ(run({"/I"}), exit_bad_command_line);
    EXPECT_NE(rows(26, 7, 55, 7).find("Wednesday  12-25-1996"), std::string::npos);
    EXPECT_TRUE(dc_console.speaker.empty());
    EXPECT_STREQ(sys_reported(), "daycount: invalid date '02-30-96': no such day\n");
}

TEST_F(DateEntry, RefusedDateNamesTheFieldsAsTyped)
{
    // An empty year is 0, that is 2000; April has 30 days.
    script_keys(typed("4\n31\n\n"));
    EXPECT_EQ(run({"/I"}), exit_bad_command_line);
    EXPECT_STREQ(sys_reported(), "daycount: invalid date '04-31-00': no such day\n");
}

TEST_F(DateEntry, EndOfInputSaysWhy)
{
    // The month is accepted and input ends in the day field; a partly typed date is dropped, not
    // completed from defaults.
    script_keys(typed("12\n"));
    EXPECT_EQ(run({"/I"}), exit_bad_command_line);
    EXPECT_EQ(row_text(22), "Date entry ended before a date was typed");
    EXPECT_STREQ(sys_reported(), "daycount: standard input ended before a date was typed\n");
}

TEST_F(DateEntry, AcceptedDateSaysNothing)
{
    script_keys(typed("12\n25\n95\n"));
    EXPECT_EQ(run({"/I"}), 0);
    EXPECT_STREQ(sys_reported(), "");
}

TEST_F(DateEntry, EchoOfTypedCharactersIsYellowOnMagenta)
{
    // Without Enter the field is still open, so this is the echo itself: the cell held a white
    // underscore (0x5F) before the key.
    script_keys(typed("1"));
    run({"/I"});
    EXPECT_EQ(dc_console.screen[8][34].ch, '1');
    EXPECT_EQ(dc_console.screen[8][34].attr, 0x5E);
}

TEST_F(DateEntry, DashIArgumentsSelectEntry)
{
    // Either switch character, either case and trailing letters all lead to the entry window.
    for (const char* arg : {"/INFO", "-i", "/i"}) {
        SetUp();
        script_keys(typed("12\n25\n95\n"));
        EXPECT_EQ(run({arg}), 0) << arg;
        EXPECT_NE(rows(26, 10, 55, 10).find("3280"), std::string::npos) << arg;
        TearDown();
    }
}

}  // namespace
