#include "support/app_fixture.h"

#include <cstdlib>
#include <cstring>

#include <daycount/winkit/text_window.h>

#include "platform/core/clock.h"
#include "platform/core/console_state.h"
#include "platform/core/heap.h"
#include "platform/core/process.h"
#include "support/run_binary.h"

namespace {

dc_wall_clock fixed_clock{1996, 12, 25, 12, 0, 0};
dc_wall_clock read_fixed_clock() { return fixed_clock; }

int scripted_key(void* context)
{
    auto* fixture_keys = static_cast<std::pair<std::vector<int>*, size_t*>*>(context);
    std::vector<int>& keys = *fixture_keys->first;
    size_t& next = *fixture_keys->second;
    return next < keys.size() ? keys[next++] : dc_key_end_of_input;
}

std::pair<std::vector<int>*, size_t*> key_context;

}  // namespace

void app_fixture::SetUp()
{
    console_reset();
    day_state_reset();
    mem_set_limit(SIZE_MAX);
    sys_forget_reports();
    fixed_clock = {1996, 12, 25, 12, 0, 0};
    sys_set_wall_clock(read_fixed_clock);
    unsetenv("TZ");
    // Tests that loop over cases call SetUp and TearDown themselves, inside
    // the pair the framework calls: the scratch directory of the outer
    // SetUp goes before a new one is made.
    remove_tree(scratch);
    scratch = make_scratch_dir();
    setenv("GTPATH", scratch.c_str(), 1);
}

void app_fixture::TearDown()
{
    sys_set_wall_clock(nullptr);
    sys_forget_reports();
    mem_set_limit(SIZE_MAX);
    unsetenv("GTPATH");
    remove_tree(scratch);
    scratch.clear();
}

void app_fixture::set_clock(int year, int month, int day, int hours, int minutes, int seconds)
{
    fixed_clock = {year, month, day, hours, minutes, seconds};
    sys_set_wall_clock(read_fixed_clock);
}

void app_fixture::script_keys(std::vector<int> script)
{
    keys = std::move(script);
    next_key = 0;
    key_context = {&keys, &next_key};
    con_set_key_source(scripted_key, &key_context);
}

int app_fixture::run(std::initializer_list<const char*> args, const char* argv0)
{
    std::vector<std::string> strings;
    strings.emplace_back(argv0 ? argv0 : "");
    for (const char* each : args)
        strings.emplace_back(each);
    std::vector<char*> argv;
    for (auto& each : strings)
        argv.push_back(each.data());
    argv.push_back(nullptr);
    // The run as main ends it, but the console's final flush: the screen
    // and the reported lines stay for the test to read.
    const int status = daycount_main(static_cast<int>(strings.size()), argv.data());
    sys_run_exit_routines();
    return status;
}

void day_state_reset()
{
    mem_free(the_day.host_dir);
    the_day = day_state{};
}
