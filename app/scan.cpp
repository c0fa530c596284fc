// Decimal fields as sscanf reads them (C locale), without sscanf: the
// utility reads a handful of digits, and sscanf costs more than the rest of
// the parsing put together.
#include "app/scan.h"

#include <cstddef>

namespace {

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

enum class field { converted, no_number, end_of_text };

// One "%<width>ld" at p, moving p past what it reads: white space skipped
// (not counted in the width), then an optional sign, which counts, then the
// digits that fit in the rest of the width.
field read_field(const char*& p, int width, long& value)
{
    while (is_space(*p))
        ++p;
    if (*p == '\0')
        return field::end_of_text;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p++ == '-';
        --width;
    }
    long number = 0;
    int digits = 0;
    for (; digits < width && is_digit(*p); ++digits, ++p)
        number = number * 10 + (*p - '0');
    if (digits == 0)
        return field::no_number;
    value = negative ? -number : number;
    return field::converted;
}

}  // namespace

namespace {

// scan_date, leaving text just past what it read.
int read_date(const char*& text, int& month, int& day, int& year)
{
    int* fields[] = {&month, &day, &year};
    int converted = 0;
    for (int* each : fields) {
        if (converted > 0 && *text++ != '-')
            break;
        long value = 0;
        field got = read_field(text, 2, value);
        if (got == field::end_of_text && converted == 0)
            return -1;
        if (got != field::converted)
            break;
        *each = static_cast<int>(value);
        ++converted;
    }
    return converted;
}

}  // namespace

int scan_date(const char* text, int& month, int& day, int& year)
{
    return read_date(text, month, day, year);
}

bool scan_date_argument(const char* text, int& month, int& day, int& year, bool& full_year)
{
    const char* end = text;
    full_year = false;
    if (read_date(end, month, day, year) != 3)
        return false;
    if (!is_digit(*end))
        return true;
    // The year read stops at two characters with digits after them: two
    // digits (a sign would have left room for one) and exactly two more make
    // a four-digit year.
    if (!is_digit(end[-2]) || !is_digit(end[1]) || is_digit(end[2]))
        return false;
    year = year * 100 + (end[0] - '0') * 10 + (end[1] - '0');
    full_year = true;
    return true;
}

int scan_number(const char* text, int width, long& value)
{
    switch (read_field(text, width, value)) {
    case field::converted: return 1;
    case field::no_number: return 0;
    case field::end_of_text: break;
    }
    return -1;
}

bool scan_iso_date(const char* text, int& year, int& month, int& day)
{
    // '#' stands for a digit.
    constexpr const char form[] = "####-##-##";
    for (size_t i = 0; i < sizeof form; ++i)
        if (form[i] == '#' ? !is_digit(text[i]) : text[i] != form[i])
            return false;
    auto number = [text](int at, int digits) {
        int value = 0;
        for (int i = at; i < at + digits; ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    year = number(0, 4);
    month = number(5, 2);
    day = number(8, 2);
    return true;
}
