// Placeholder until the echo age check lands: finds nothing, draws nothing.
#include "app/day_state.h"

int check_echo_age(const char*) { return 0; }
