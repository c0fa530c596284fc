// Capabilities out of terminfo: libtinfo opened with dlopen, the entry read
// with setupterm, the few capabilities the renderer uses copied out (their
// padding dropped: no terminal that runs this needs the delays) and the
// entry freed.  The library stays loaded: it keeps a little state of its
// own that only its unloading would lose track of.  Parametrised strings
// are taken only in the standard forms the renderer writes itself.
#include "platform/posix/terminfo.h"

#include <dlfcn.h>

#include <cstring>
#include <string_view>

namespace {

using setupterm_fn = int (*)(const char*, int, int*);
using tigetstr_fn = char* (*)(const char*);
using tigetnum_fn = int (*)(const char*);
using del_curterm_fn = int (*)(void*);

// The copied strings, each cut to this length (none the renderer uses is
// longer).
constexpr size_t longest = 24;
char storage[12][longest + 1];
int stored = 0;

struct entry {
    tigetstr_fn tigetstr;
    tigetnum_fn tigetnum;

    // The capability as the entry has it; null when absent (tigetstr's -1:
    // no string capability of that name).
    const char* raw(const char* name) const
    {
        const char* value = tigetstr(name);
        return value == reinterpret_cast<char*>(-1) ? nullptr : value;
    }
    // The capability without its padding ($<...>); empty when absent.
    std::string_view string(const char* name) const
    {
        const char* value = raw(name);
        if (!value || stored == 12)
            return {};
        char* out = storage[stored];
        size_t n = 0;
        for (const char* p = value; *p && n < longest; ++p) {
            if (p[0] == '$' && p[1] == '<') {
                const char* end = std::strchr(p, '>');
                if (end) {
                    p = end;
                    continue;
                }
            }
            out[n++] = *p;
        }
        out[n] = '\0';
        ++stored;
        return {out, n};
    }
    bool has(const char* name, std::string_view form) const
    {
        const char* value = raw(name);
        return value && form == value;
    }
};

void read_entry(const entry& e, tty_caps& caps)
{
    int colours = e.tigetnum("colors");
    caps.colours = colours > 0 ? colours : 0;

    // A mode the entry lacks (either half of it) is one the terminal has not.
    auto set_mode = [&caps](unsigned mode, std::string_view set, std::string_view reset) {
        for (tty_mode_bytes& each : caps.modes)
            if (each.mode == mode) {
                bool both = !set.empty() && !reset.empty();
                each.set = both ? set : std::string_view();
                each.reset = both ? reset : std::string_view();
            }
    };
    set_mode(tty_mode_alternate_screen, e.string("smcup"), e.string("rmcup"));
    set_mode(tty_mode_cursor_hidden, e.string("civis"), e.string("cnorm"));

    caps.line_map = {};
    caps.line_enable = e.string("enacs");
    caps.line_on = e.string("smacs");
    caps.line_off = e.string("rmacs");
    const char* acsc = e.raw("acsc");
    if (acsc && !caps.line_on.empty() && !caps.line_off.empty())
        for (const char* p = acsc; p[0] && p[1]; p += 2)
            if (static_cast<unsigned char>(p[0]) < 128 && static_cast<unsigned char>(p[1]) > 0x20 &&
                static_cast<unsigned char>(p[1]) < 0x7F)
                caps.line_map[static_cast<unsigned char>(p[0])] = p[1];

    caps.rep = e.has("rep", "%p1%c\x1b[%p2%{1}%-%db");
    caps.index = e.string("ind");
    caps.reverse_index = e.string("ri");
    caps.scroll_region =
        e.has("csr", "\x1b[%i%p1%d;%p2%dr") && !caps.index.empty() && !caps.reverse_index.empty();
}

}  // namespace

bool terminfo_read(const char* term, int fd, tty_caps& caps)
{
    if (!term || !*term)
        return false;
    void* library = dlopen("libtinfo.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (!library)
        return false;
    auto setupterm = reinterpret_cast<setupterm_fn>(dlsym(library, "setupterm"));
    auto tigetstr = reinterpret_cast<tigetstr_fn>(dlsym(library, "tigetstr"));
    auto tigetnum = reinterpret_cast<tigetnum_fn>(dlsym(library, "tigetnum"));
    auto del_curterm = reinterpret_cast<del_curterm_fn>(dlsym(library, "del_curterm"));
    auto cur_term = static_cast<void**>(dlsym(library, "cur_term"));
    bool found = false;
    int error = 0;
    if (setupterm && tigetstr && tigetnum && del_curterm && cur_term && setupterm(term, fd, &error) == 0) {
        stored = 0;
        read_entry(entry{tigetstr, tigetnum}, caps);
        del_curterm(*cur_term);
        *cur_term = nullptr;
        found = true;
    }
    return found;
}
