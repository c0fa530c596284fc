// Interactive date entry (date_entry.cpp).
#pragma once

// The date typed into the entry window, put on the clock; false, after
// saying why, when the input ended first.
bool enter_date();
