// A fixture for running the utility in-process: a fresh console, a fixed
// wall clock, GTPATH set; a run's status is what the program's entry returns.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include <daycount/platform/console.h>
#include <daycount/platform/system.h>

#include "app/day_state.h"
#include "app/daycount.h"
#include "app/exit_status.h"

class app_fixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sets the host wall clock that the run reads.
    static void set_clock(int year, int month, int day, int hours = 12, int minutes = 0,
                          int seconds = 0);
    // Runs the whole utility as main does, with argument 0 "daycount" unless
    // given; returns the exit status.
    int run(std::initializer_list<const char*> args, const char* argv0 = "daycount");
    // Keys for the run, read in order; then the end of input.
    void script_keys(std::vector<int> keys);

    std::string scratch;
    std::vector<int> keys;
    size_t next_key = 0;
};

// The utility's record back to its start, its host directory returned.
void day_state_reset();
