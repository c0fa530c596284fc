// The decimal fields of app/scan.h against sscanf itself: a table of the
// cases that matter, every short text over a small alphabet, and random
// texts over a wider one.  The counts and the values stored must agree, and
// a field not converted keeps its old value.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/scan.h"

namespace {

constexpr int untouched = -7777;

struct date_fields {
    int count, month, day, year;
    bool operator==(const date_fields&) const = default;
};

date_fields by_scan_date(const std::string& text)
{
    date_fields got{0, untouched, untouched, untouched};
    got.count = scan_date(text.c_str(), got.month, got.day, got.year);
    return got;
}

date_fields by_sscanf_date(const std::string& text)
{
    date_fields got{0, untouched, untouched, untouched};
    got.count = std::sscanf(text.c_str(), "%2d-%2d-%2d", &got.month, &got.day, &got.year);
    return got;
}

struct number_field {
    int count;
    long value;
    bool operator==(const number_field&) const = default;
};

number_field by_scan_number(const std::string& text, int width)
{
    number_field got{0, untouched};
    got.count = scan_number(text.c_str(), width, got.value);
    return got;
}

number_field by_sscanf_number(const std::string& text, int width)
{
    number_field got{0, untouched};
    char format[] = "%?ld";
    format[1] = static_cast<char>('0' + width);  // widths 1-9
    got.count = std::sscanf(text.c_str(), format, &got.value);
    return got;
}

// Every width the utility reads with, and one either side.
constexpr int widths[] = {1, 2, 3, 4, 5};

void expect_same_as_sscanf(const std::string& text)
{
    ASSERT_EQ(by_scan_date(text), by_sscanf_date(text)) << '"' << text << '"';
    for (int width : widths)
        ASSERT_EQ(by_scan_number(text, width), by_sscanf_number(text, width))
            << '"' << text << "\" width " << width;
}

TEST(ScanDate, Table)
{
    struct date_case {
        const char* text;
        date_fields want;
    };
    const int u = untouched;
    const date_case cases[] = {
        {"12-25-95", {3, 12, 25, 95}},
        {"1-2-3", {3, 1, 2, 3}},
        {"01-02-03", {3, 1, 2, 3}},
        {"12-25-1995", {3, 12, 25, 19}},     // the width cuts the year
        {"123-4-5", {1, 12, u, u}},          // '3' is no '-'
        {" 12- 25-\t95", {3, 12, 25, 95}},   // blanks before each number
        {"12 -25-95", {1, 12, u, u}},        // none before a '-'
        {"-1-2-3", {3, -1, 2, 3}},           // the sign counts in the width
        {"+1-+2--3", {3, 1, 2, -3}},
        {"-12-25-95", {1, -1, u, u}},        // "-1", then '2' is no '-'
        {"12-25", {2, 12, 25, u}},
        {"12-25-", {2, 12, 25, u}},
        {"12-", {1, 12, u, u}},
        {"12", {1, 12, u, u}},
        {"", {-1, u, u, u}},                 // the text ends first
        {" \t\n", {-1, u, u, u}},
        {"-", {0, u, u, u}},                 // a sign is no number
        {"+-1", {0, u, u, u}},
        {"- 1", {0, u, u, u}},
        {"X1-2-3", {0, u, u, u}},
        {"12-X-3", {1, 12, u, u}},
        {"12/25/95", {1, 12, u, u}},
        {"\xE9" "1-2-3", {0, u, u, u}},      // a byte above 0x7F is no blank
    };
    for (const auto& each : cases) {
        EXPECT_EQ(by_scan_date(each.text), each.want) << '"' << each.text << '"';
        EXPECT_EQ(by_sscanf_date(each.text), each.want) << '"' << each.text << '"';
    }
}

// The date argument: sscanf's three fields, but a year of exactly four
// digits is read whole and any other year that runs on past two digits is
// no date.
TEST(ScanDateArgument, Table)
{
    struct argument_case {
        const char* text;
        bool date;
        int month, day, year;
        bool full_year;
    };
    const argument_case cases[] = {
        {"12-25-95", true, 12, 25, 95, false},
        {"12-25-1995", true, 12, 25, 1995, true},
        {"1-5-2000", true, 1, 5, 2000, true},
        {"12-25-0095", true, 12, 25, 95, true},     // four digits, whatever they say
        {"12-25-1995x", true, 12, 25, 1995, true},  // what follows is ignored, as after two
        {"12-25-1995-1", true, 12, 25, 1995, true},
        {"12-25-95x", true, 12, 25, 95, false},
        {"12-25- 1995", true, 12, 25, 1995, true},  // blanks before the number, as %2d skips
        {"12-25-5", true, 12, 25, 5, false},
        {"12-25--5", true, 12, 25, -5, false},      // a sign with one digit, as %2d reads
        {"12-25-199", false, 0, 0, 0, false},
        {"12-25-19955", false, 0, 0, 0, false},
        {"12-25-+199", false, 0, 0, 0, false},      // "+1" read, then digits
        {"12-25--1995", false, 0, 0, 0, false},
        {"12-25-+95", false, 0, 0, 0, false},
        {"12-25", false, 0, 0, 0, false},
        {"12/25/1995", false, 0, 0, 0, false},
        {"", false, 0, 0, 0, false},
    };
    for (const auto& each : cases) {
        int month = 0, day = 0, year = 0;
        bool full_year = false;
        bool date = scan_date_argument(each.text, month, day, year, full_year);
        EXPECT_EQ(date, each.date) << '"' << each.text << '"';
        if (date && each.date) {
            EXPECT_EQ(month, each.month) << '"' << each.text << '"';
            EXPECT_EQ(day, each.day) << '"' << each.text << '"';
            EXPECT_EQ(year, each.year) << '"' << each.text << '"';
            EXPECT_EQ(full_year, each.full_year) << '"' << each.text << '"';
        }
    }
}

TEST(ScanIsoDate, ExactlyFourTwoAndTwoDigitsAndNothingElse)
{
    struct iso_case {
        const char* text;
        bool date;
        int year, month, day;
    };
    const iso_case cases[] = {
        {"1995-12-25", true, 1995, 12, 25},
        {"2099-12-31", true, 2099, 12, 31},
        {"0000-00-00", true, 0, 0, 0},      // the form only: the clock judges the date
        {"2100-02-30", true, 2100, 2, 30},
        {"1995-1-5", false, 0, 0, 0},
        {"1995-01-5", false, 0, 0, 0},
        {"995-01-05", false, 0, 0, 0},
        {"19950-01-05", false, 0, 0, 0},
        {"1995-01-05x", false, 0, 0, 0},
        {"1995-01-05 ", false, 0, 0, 0},
        {" 1995-01-05", false, 0, 0, 0},
        {"+995-01-05", false, 0, 0, 0},
        {"1995-+1-05", false, 0, 0, 0},
        {"1995/01/05", false, 0, 0, 0},
        {"12-25-1995", false, 0, 0, 0},
        {"1995-12-", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const auto& each : cases) {
        int year = -1, month = -1, day = -1;
        bool date = scan_iso_date(each.text, year, month, day);
        EXPECT_EQ(date, each.date) << '"' << each.text << '"';
        if (each.date) {
            EXPECT_EQ(year, each.year) << each.text;
            EXPECT_EQ(month, each.month) << each.text;
            EXPECT_EQ(day, each.day) << each.text;
        } else {
            EXPECT_EQ(year, -1) << each.text;  // untouched
        }
    }
}

TEST(ScanNumber, Table)
{
    struct number_case {
        const char* text;
        int width;
        number_field want;
    };
    const long u = untouched;
    const number_case cases[] = {
        {"12", 2, {1, 12}},
        {"123", 2, {1, 12}},
        {" 7", 2, {1, 7}},        // the blank does not count in the width
        {"-7", 2, {1, -7}},
        {"-7", 1, {0, u}},        // the sign fills the width
        {"+", 2, {0, u}},
        {"", 2, {-1, u}},
        {"  ", 2, {-1, u}},
        {"x1", 2, {0, u}},
        {"3xyz", 4, {1, 3}},      // digits up to the first that is not
        {"1234", 4, {1, 1234}},
        {"12345", 4, {1, 1234}},
        {"-123", 4, {1, -123}},
        {"\v\f\r0099", 4, {1, 99}},
        {"12AB", 4, {1, 12}},     // the day of "F12AB123.E01"
        {"????", 4, {0, u}},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(by_scan_number(each.text, each.width), each.want)
            << '"' << each.text << "\" width " << each.width;
        EXPECT_EQ(by_sscanf_number(each.text, each.width), each.want)
            << '"' << each.text << "\" width " << each.width;
    }
}

TEST(Scan, EveryShortTextOverASmallAlphabetAgreesWithSscanf)
{
    // Each kind of character the rules treat apart: blanks, signs, digits,
    // the separator, others.
    const std::string alphabet = " \t-+09x";
    const int longest = 6;
    std::string text;
    size_t checked = 0;
    // Texts as numbers in base alphabet.size(), every length up to longest.
    for (int length = 0; length <= longest; ++length) {
        std::vector<size_t> digit(static_cast<size_t>(length), 0);
        for (;;) {
            text.clear();
            for (size_t d : digit)
                text += alphabet[d];
            expect_same_as_sscanf(text);
            ++checked;
            size_t i = 0;
            while (i < digit.size() && ++digit[i] == alphabet.size())
                digit[i++] = 0;
            if (i == digit.size())
                break;
        }
    }
    EXPECT_EQ(checked, 137257u);  // 7^0 + 7^1 + ... + 7^6
}

TEST(Scan, RandomTextsAgreeWithSscanf)
{
    const std::string alphabet = " \t\n\v\f\r-+0123456789xX/.\x7f\x80\xff";
    std::mt19937 random(20251225);
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length_of(0, 12);
    for (int i = 0; i < 100000; ++i) {
        std::string text;
        for (int n = length_of(random); n > 0; --n)
            text += alphabet[pick(random)];
        expect_same_as_sscanf(text);
    }
}

}  // namespace
