// What the tests reach behind the kit.  Not installed.
#pragma once

// Forgets the held screen snapshot (releasing it).
void scr_snapshot_reset();
