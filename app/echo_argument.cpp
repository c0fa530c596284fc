// Reading Exx/nnn by the window's rule and by --age's.
#include "app/echo_argument.h"

#include <cstring>

#include "platform/core/letter_case.h"

namespace {

// The characters of the echo's name: xx (1, 2) and nnn (4, 5, 6).
constexpr int name_characters[] = {1, 2, 4, 5, 6};

bool is_separator(char c) { return c == '/' || c == '\\'; }

}  // namespace

bool echo_character_exact(char c) { return !is_separator(c) && c != '?' && c != '*'; }

echo_reading read_echo_argument(const char* text, echo_rule rule, echo_name& name)
{
    // Each test stops at the terminator, so a short text such as "E0" is not read past its end.
    const bool form = (text[0] == 'E' || text[0] == 'e') && text[1] && text[2] && text[3] == '/';
    if (!form || (rule == echo_rule::age && std::strlen(text) != 7))
        return echo_reading::not_echo;
    // Only the window rule can fail here, since --age has already required seven characters.
    for (int i = 4; i < 7; ++i)
        if (!text[i])
            return echo_reading::no_file;
    // Index 3 is left out because it is the required '/'.
    for (int i : name_characters) {
        if (rule == echo_rule::age && !echo_character_exact(text[i]))
            return echo_reading::not_echo;
        if (is_separator(text[i]))
            return echo_reading::no_file;
    }
    // Reached only for a named echo; on the other readings name stays untouched.
    for (int i = 0; i < 7; ++i)
        name.text[i] = dc_upper(text[i]);
    name.text[7] = '\0';
    return echo_reading::named;
}
