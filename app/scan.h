// Decimal fields read as sscanf reads them, for the three patterns the
// utility reads: the date argument "%2d-%2d-%2d", the date entry's "%2d" and
// the echo day's "%4ld".  Each returns what sscanf would: the count of fields
// converted, or -1 (EOF) when the text ends before the first one.  A field
// not converted is left as it was.  Besides them, the date as --date-of
// writes it, YYYY-MM-DD.
#pragma once

// "%2d-%2d-%2d": each '-' must follow its field at once.
int scan_date(const char* text, int& month, int& day, int& year);

// A date argument: all three fields of "%2d-%2d-%2d", except that a year
// written with exactly four digits (no sign) is read whole and full_year is
// set.  False when a field is missing, or the year's digits run on past two
// without being four: such a year ("199", "19955") names no date.
bool scan_date_argument(const char* text, int& month, int& day, int& year, bool& full_year);

// "%<width>ld", width 1 or more.
int scan_number(const char* text, int width, long& value);

// "YYYY-MM-DD": exactly four, two and two digits, separated by '-', and
// nothing else ("1995-1-5" is no such date).  False, fields untouched, for
// any other text.
bool scan_iso_date(const char* text, int& year, int& month, int& day);
