// daycount: the netmail day of today or of a given or typed date.  The one
// place that ends a run: every part of it returns here with its status.
#include <daycount/platform/console_render.h>
#include <daycount/platform/system.h>

#include "app/daycount.h"
#include "app/exit_status.h"
#include "app/report.h"
#include "app/usage.h"

int main(int argc, char** argv)
{
    sys_open_standard_descriptors();
    sys_on_output_failure(daycount_output_failed);
    int status = exit_done;
    if (!daycount_early_options(argc, argv, status)) {
        con_open(con_choose_renderer());
        status = daycount_main(argc, argv);
    }
    return sys_end_run(status);
}
