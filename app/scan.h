// Decimal fields read as sscanf reads them, for the three patterns the
// utility reads: the date argument "%2d-%2d-%2d", the date entry's "%2d" and
// the echo day's "%4ld".  Each returns what sscanf would: the count of fields
// converted, or -1 (EOF) when the text ends before the first one.  A field
// not converted is left as it was.
#pragma once

// "%2d-%2d-%2d": each '-' must follow its field at once.
int scan_date(const char* text, int& month, int& day, int& year);

// "%<width>ld", width 1 or more.
int scan_number(const char* text, int width, long& value);
