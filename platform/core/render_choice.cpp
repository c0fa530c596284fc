// The renderer a run asks for by name (render_choice.h).
#include "platform/core/render_choice.h"

#include <cstdlib>
#include <string_view>

bool dc_asked_renderer(dc_render_mode& mode)
{
    const char* asked = std::getenv("DAYCOUNT_CONSOLE");
    // Unset must leave here: the comparison below makes a string_view of asked, which a null
    // pointer does not allow.
    if (!asked)
        return false;
    struct choice {
        std::string_view name;
        dc_render_mode mode;
    };
    static constexpr choice choices[] = {
        {"tty", dc_render_mode::tty},
        {"text", dc_render_mode::text},
        {"ansi", dc_render_mode::ansi},
        {"none", dc_render_mode::none},
    };
    for (const choice& c : choices) {
        // Compares the whole text, case included: "ansi" matches, "ANSI" and "ansi2" do not.
        if (c.name == asked) {
            mode = c.mode;
            return true;
        }
    }
    // An empty or unknown value ends here, with mode untouched.
    return false;
}
