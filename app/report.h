// The program's messages (report.cpp): outside text quoted, and one line
// for standard error in the program's own name.
#pragma once

// Outside text (an argument, an environment value) quoted for a message
// (platform/core/quote.h), cut to a length that fits a line.
struct quoted {
    char text[256];
    explicit quoted(const char* outside);
};
// A message for standard error, "daycount: " and the formatted text, queued
// with sys_report so that it lands after the final screen.
void report_failure(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "memory exhausted", once a run, and the_day.out_of_memory set: the run
// ends with exit_failed, whatever else failed.
void report_out_of_memory();
// Why a file or directory could not be had, for a message: the program's
// words for the path layer's own failures, else the system's.
const char* failure_reason(int error);

// "write error" and why: standard output did not take what was written.
void report_write_error(int error);
// For sys_on_output_failure: a final screen that standard output did not
// take, reported; a run that had not failed yet ends with exit_not_written.
int daycount_output_failed(int status, int error);
