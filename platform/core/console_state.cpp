// The console's state record and its initial value, built by the compiler:
// the model is in place before any code runs, with no start-up work.
#include "platform/core/console_state.h"

constinit dc_console_state dc_console = dc_initial_console();
int16_t con_wrap_step = 1;
