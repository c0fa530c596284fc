// The echo age check of argument 1 (echo_age.cpp).
#pragma once

// Shows in a window below the result window the age of the control file of
// the echo that argument (upper case) names, or that none was found.
void check_echo_age(const char* argument);
