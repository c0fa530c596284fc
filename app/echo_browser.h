// The --echoes window on a terminal (echo_browser.cpp).
#pragma once

#include <cstddef>

#include "app/echo_report.h"

// The window until q or Esc; rows older than `stale` days are the stale
// ones, and `filtered` says --stale chose the rows.  The end of the run
// closes the console it opens.  Returns the exit status.
int echo_browse(const echo_row* rows, size_t count, long stale, bool filtered);
