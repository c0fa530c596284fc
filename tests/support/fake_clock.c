/* Preloaded into a run of the real binary to set its clock:
 * FAKE_CLOCK="YYYY-MM-DD HH:MM:SS" is the host's local wall time at start;
 * the clock then runs on from there. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static int (*real_clock_gettime)(clockid_t, struct timespec*);
static time_t offset;
static int ready;

static void set_up(void)
{
    ready = 1;
    real_clock_gettime = (int (*)(clockid_t, struct timespec*))dlsym(RTLD_NEXT, "clock_gettime");
    const char* fake = getenv("FAKE_CLOCK");
    struct tm wanted;
    memset(&wanted, 0, sizeof wanted);
    if (!fake || sscanf(fake, "%d-%d-%d %d:%d:%d", &wanted.tm_year, &wanted.tm_mon, &wanted.tm_mday,
                        &wanted.tm_hour, &wanted.tm_min, &wanted.tm_sec) != 6)
        return;
    wanted.tm_year -= 1900;
    wanted.tm_mon -= 1;
    wanted.tm_isdst = -1;
    struct timespec now;
    real_clock_gettime(CLOCK_REALTIME, &now);
    offset = mktime(&wanted) - now.tv_sec;
}

int clock_gettime(clockid_t id, struct timespec* ts)
{
    if (!ready)
        set_up();
    int result = real_clock_gettime(id, ts);
    if (result == 0 && id == CLOCK_REALTIME)
        ts->tv_sec += offset;
    return result;
}

time_t time(time_t* out)
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    if (out)
        *out = ts.tv_sec;
    return ts.tv_sec;
}
