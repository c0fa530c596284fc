// Placeholder renderer: presents nothing.  Replaced by the real renderers.
#include "platform/console_render.h"

namespace {
render_mode mode = render_mode::none;
}

render_mode con_choose_renderer() { return render_mode::none; }
void con_open(render_mode m) { mode = m; }
render_mode con_renderer() { return mode; }
void con_flush() {}
void con_close() {}
void con_ring_bell() {}
bool con_delays_wait() { return false; }
