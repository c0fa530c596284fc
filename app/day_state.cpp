// The utility's one global record.
#include "app/day_state.h"

day_state the_day;
