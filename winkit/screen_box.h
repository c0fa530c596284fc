// The screen snapshot's reset, for tests: scr_box and scr_snapshot
// themselves are declared in <daycount/winkit/text_window.h>.
#pragma once

// Forgets the held screen snapshot (releasing it).
void scr_snapshot_reset();
