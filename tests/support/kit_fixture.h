// The window-kit suites' common start and end: a fresh console, no heap
// limit and no held snapshot; at the end the suite's window is freed and the
// heap must be back where it was.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include <daycount/platform/console.h>
#include <daycount/platform/system.h>
#include <daycount/winkit/text_window.h>

#include "platform/core/console_state.h"
#include "platform/core/heap.h"
#include "platform/core/process.h"
#include "winkit/screen_box.h"

class kit_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        console_reset();
        mem_set_limit(SIZE_MAX);
        scr_snapshot_reset();
        heap_at_start = mem_in_use();
    }
    void TearDown() override
    {
        win_free(win);
        scr_snapshot_reset();
        sys_forget_reports();
        mem_set_limit(SIZE_MAX);
        EXPECT_EQ(mem_in_use(), heap_at_start) << "the kit kept memory";
    }

    text_window win{};
    size_t heap_at_start = 0;
};
