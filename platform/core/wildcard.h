// The wildcard rule of file search, the same on every back end: `?` matches
// exactly one character, `*` any run of characters (dots included, so `*.*`
// needs a dot), and every other character itself, ignoring case.  DOS's own
// rule is looser (a `?` may match nothing at the end of a name); a back end
// whose system matches by it filters what the system found by this one.
#pragma once

#include <string_view>

#include "platform/core/letter_case.h"

inline bool dc_name_matches(std::string_view pattern, std::string_view name)
{
    size_t p = 0, n = 0;
    size_t star = std::string_view::npos, star_name = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_name = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || dc_upper(pattern[p]) == dc_upper(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++star_name;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}
