// daycount: the netmail day of today or of a given or typed date.
#include "app/day_state.h"
#include <daycount/platform/console_render.h>
#include <daycount/platform/system.h>

int main(int argc, char** argv)
{
    sys_open_standard_descriptors();
    int status = 0;
    if (daycount_early_options(argc, argv, status))
        return sys_end_run(status);
    con_open(con_choose_renderer());
    return sys_end_run(daycount_main(argc, argv));
}
