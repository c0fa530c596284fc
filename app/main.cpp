// daycount: the netmail day of today or of a given or typed date.
#include "app/day_state.h"
#include "platform/system.h"

int main(int argc, char** argv) { sys_exit(daycount_main(argc, argv)); }
