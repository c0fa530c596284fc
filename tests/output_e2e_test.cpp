// Standard output that takes nothing, with the real binary: a full device, a
// closed descriptor and a pipe whose reader is gone.  The run says so on
// standard error and fails (status 3), the batch file is still written; a
// closed pipe ends the run by SIGPIPE unless SIGPIPE was ignored.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "support/run_binary.h"

namespace {

class OutputEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { scratch = make_scratch_dir(); }
    void TearDown() override { remove_tree(scratch); }

    // A run whose standard output the shell sets up: `redirection` follows
    // the program's arguments.
    run_result run(const std::vector<std::string>& args, const std::string& redirection,
                   const std::string& console = "text")
    {
        run_options options;
        options.args = args;
        options.env = {"GTPATH=" + scratch, "DAYCOUNT_CONSOLE=" + console};
        options.wrapper = {"sh", "-c", "exec \"$0\" \"$@\" " + redirection};
        return run_daycount(options);
    }

    // A run whose standard output is a pipe with no reader left, SIGPIPE
    // ignored or at its default.
    run_result run_into_closed_pipe(bool ignore_sigpipe)
    {
        run_result result;
        int errors[2];
        if (pipe(errors) != 0)
            return result;
        std::string gtpath = "GTPATH=" + scratch;
        std::vector<char*> envp = {gtpath.data(), const_cast<char*>("DAYCOUNT_CONSOLE=text"),
                                   const_cast<char*>("PATH=/usr/bin:/bin"), nullptr};
        const char* argv[] = {DAYCOUNT_BINARY, "12-25-95", nullptr};
        pid_t child = fork();
        if (child == 0) {
            int out[2];
            if (pipe(out) != 0)
                _exit(126);
            close(out[0]);
            dup2(out[1], 1);
            dup2(errors[1], 2);
            close(errors[0]);
            signal(SIGPIPE, ignore_sigpipe ? SIG_IGN : SIG_DFL);
            execve(DAYCOUNT_BINARY, const_cast<char**>(argv), envp.data());
            _exit(127);
        }
        close(errors[1]);
        char chunk[4096];
        for (ssize_t n; (n = read(errors[0], chunk, sizeof chunk)) > 0;)
            result.err.append(chunk, static_cast<size_t>(n));
        close(errors[0]);
        int status = 0;
        waitpid(child, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return result;
    }

    std::string scratch;
};

TEST_F(OutputEndToEnd, ScreenTextThatDoesNotReachStandardOutputFailsTheRun)
{
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full here";
    struct output_case {
        const char* redirection;
        const char* console;
        const char* message;
    };
    const output_case cases[] = {
        {"> /dev/full", "text", "daycount: write error: No space left on device\n"},
        {"> /dev/full", "ansi", "daycount: write error: No space left on device\n"},
        {">&-", "text", "daycount: write error: Bad file descriptor\n"},
        {">&-", "ansi", "daycount: write error: Bad file descriptor\n"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(std::string(each.console) + " " + each.redirection);
        run_result r = run({"12-25-95"}, each.redirection, each.console);
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.err, each.message);
    }
    run_result none = run({"12-25-95"}, "> /dev/full", "none");
    EXPECT_EQ(none.status, 0) << "nothing to write, nothing lost";
    EXPECT_EQ(none.err, "");
}

TEST_F(OutputEndToEnd, BatchFileIsWrittenWhenTheScreenTextIsNot)
{
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full here";
    run_result r = run({"/SE:TODAY"}, "> /dev/full");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "daycount: write error: No space left on device\n");
    std::string batch = read_file(scratch + "/SETQUORB.BAT");
    EXPECT_EQ(batch.find("daycount /SE:TODAY\r\nSET TODAY="), 0u) << batch;
}

TEST_F(OutputEndToEnd, ClosedPipeEndsTheRunBySigpipeUnlessItWasIgnored)
{
    run_result by_default = run_into_closed_pipe(false);
    EXPECT_EQ(by_default.status, 128 + SIGPIPE);
    EXPECT_EQ(by_default.err, "") << "the convention: no message for a closed pipe";
    run_result ignored = run_into_closed_pipe(true);
    EXPECT_EQ(ignored.status, 3);
    EXPECT_EQ(ignored.err, "daycount: write error: Broken pipe\n");
}

}  // namespace
