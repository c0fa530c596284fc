// The informational arguments, run through the real binary: usage and version
// come before the start-up (no screen, no GTPATH needed); look-alikes do not.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/run_binary.h"

namespace {

// The version the build gives the program: project(daycount VERSION x.y.z).
std::string project_version()
{
    std::ifstream in(std::string(TESTS_SOURCE_DIR) + "/../CMakeLists.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::smatch found;
    std::string source = text.str();
    std::regex pattern(R"(project\s*\(\s*daycount\s+VERSION\s+([0-9.]+))");
    if (!std::regex_search(source, found, pattern))
        return {};
    return found[1];
}

run_result run_with(std::vector<std::string> args, std::vector<std::string> env,
                    std::vector<std::string> wrapper = {})
{
    run_options options;
    options.args = std::move(args);
    options.env = std::move(env);
    options.wrapper = std::move(wrapper);
    return run_daycount(options);
}

class UsageHelp : public ::testing::TestWithParam<const char*> {};

TEST_P(UsageHelp, PrintsUsageOnStandardOutputWithoutScreenOrGtpath)
{
    // ansi would print the final screen with escape sequences at the end of
    // any run that reached the start-up; GTPATH is not in the environment.
    run_result run = run_with({GetParam()}, {"DAYCOUNT_CONSOLE=ansi"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("╔"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("GTPATH Environment Variable Not Set"), std::string::npos);
    EXPECT_EQ(run.out.rfind("Usage: daycount ", 0), 0u) << run.out;
    for (const char* mentioned :
         {"MM-DD-YY", "MM-DD-YYYY", "/I", "/SE[:NAME]", "Exx/nnn", "--print [DATE]",
          "--date-of DAY", "GTPATH", "TZ", "DAYCOUNT_DRIVE_", "DAYCOUNT_CONSOLE", "NO_COLOR",
          "Exit status", "MM-DD-YYYY or YYYY-MM-DD (1980-2099)", "[--no-header]", "\n  --no-header ",
          "\n  --  ", "unset: the host's zone"})
        EXPECT_NE(run.out.find(mentioned), std::string::npos) << "missing " << mentioned;
    for (const char* status_line : {"\n  0 ", "\n  1 ", "\n  2 ", "\n  3 ", "\n  128+n "})
        EXPECT_NE(run.out.find(status_line), std::string::npos) << "no status" << status_line;
    // It fits an 80-column terminal.
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 79u) << line;
}

INSTANTIATE_TEST_SUITE_P(Usage, UsageHelp,
                         ::testing::Values("--help", "-h", "-?", "/?", "--HELP", "-H", "--Help"));

TEST(UsageVersion, PrintsNameVersionCopyrightAndLicenceInAnyCase)
{
    std::string version = project_version();
    ASSERT_FALSE(version.empty());
    for (const char* arg : {"--version", "--VERSION"}) {
        run_result run = run_with({arg, "12-25-95"}, {"DAYCOUNT_CONSOLE=ansi"});
        EXPECT_EQ(run.status, 0) << arg;
        EXPECT_EQ(run.out, "daycount " + version +
                               "\n"
                               "Copyright (C) 2026 daycount developers\n"
                               "License MIT: <https://opensource.org/licenses/MIT>.\n"
                               "This is free software: you are free to change and redistribute it.\n"
                               "There is NO WARRANTY, to the extent permitted by law.\n")
            << arg;
        EXPECT_EQ(run.err, "") << arg;
    }
}

TEST(UsageManualPage, CarriesTheProjectVersionAndTheUsualSectionOrder)
{
    std::ifstream in(std::string(TESTS_SOURCE_DIR) + "/../docs/daycount.1");
    std::stringstream text;
    text << in.rdbuf();
    std::string page = text.str();
    EXPECT_NE(page.find("\n.TH DAYCOUNT 1 "), std::string::npos);
    std::smatch th;
    ASSERT_TRUE(std::regex_search(page, th, std::regex(R"re(\n\.TH DAYCOUNT 1 (\S+) "daycount ([0-9.]+)")re")));
    EXPECT_TRUE(std::regex_match(th[1].str(), std::regex(R"(\d{4}-\d{2}-\d{2})"))) << th[1];
    EXPECT_EQ(th[2].str(), project_version());
    std::vector<std::string> sections;
    std::istringstream lines(page);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(".SH ", 0) == 0)
            sections.push_back(line.substr(4));
    EXPECT_EQ(sections, (std::vector<std::string>{"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS",
                                                  "EXIT STATUS", "ENVIRONMENT", "FILES", "EXAMPLES",
                                                  "SEE ALSO"}));
}

TEST(UsageLookAlikes, AreReadAsDatesAndRefused)
{
    std::string host = make_scratch_dir();
    ASSERT_FALSE(host.empty());
    for (const char* arg : {"/?x", "/??", "-hh", "-V", "?"}) {
        run_result run = run_with({arg}, {"GTPATH=" + host});
        EXPECT_EQ(run.status, 2) << arg;
        EXPECT_EQ(run.out.find("Usage:"), std::string::npos) << arg;
        EXPECT_NE(run.out.find("Netmail Day"), std::string::npos) << arg << "\n" << run.out;
    }
    remove_tree(host);
}

// A command line that breaks the long options' rules: the GNU message and
// hint on standard error, status 2, no screen and no GTPATH needed (ansi
// would print the final screen of any run that reached the start-up).
struct usage_error_case {
    std::vector<std::string> args;
    const char* message;
};

class UsageErrors : public ::testing::TestWithParam<usage_error_case> {};

TEST_P(UsageErrors, MessageHintAndStatusTwoWithoutAScreen)
{
    const usage_error_case& c = GetParam();
    run_result run = run_with(c.args, {"DAYCOUNT_CONSOLE=ansi"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("daycount: ") + c.message +
                           "\nTry 'daycount --help' for more information.\n");
}

INSTANTIATE_TEST_SUITE_P(
    Usage, UsageErrors,
    ::testing::Values(
        usage_error_case{{"--bogus"}, "unrecognized option '--bogus'"},
        usage_error_case{{"--helpme"}, "unrecognized option '--helpme'"},
        usage_error_case{{"--version2", "12-25-95"}, "unrecognized option '--version2'"},
        // "--" ends the options, so none comes before it.
        usage_error_case{{"--"}, "missing option before '--'"},
        usage_error_case{{"--", "--print"}, "missing option before '--'"},
        usage_error_case{{"--", "12-25-95"}, "missing option before '--'"},
        usage_error_case{{"--print", "--", "12-25-95", "x"}, "extra operand 'x'"},
        usage_error_case{{"--echoes", "--", "--stale", "3"}, "extra operand '--stale'"},
        usage_error_case{{"--bogus=x"}, "unrecognized option '--bogus=x'"},
        // Outside text is quoted: no raw control byte reaches the terminal.
        usage_error_case{{"--\x1b[2J"}, "unrecognized option '--'$'\\033''[2J'"},
        usage_error_case{{"--help=x"}, "option '--help' doesn't allow an argument"},
        usage_error_case{{"--VERSION=1"}, "option '--version' doesn't allow an argument"},
        // An unknown option after a known one is found before it acts.
        usage_error_case{{"--bogus", "--help"}, "unrecognized option '--bogus'"},
        usage_error_case{{"--print", "--bogus"}, "unrecognized option '--bogus'"},
        usage_error_case{{"--date-of"}, "option '--date-of' requires an argument"},
        usage_error_case{{"--print", "12-25-95", "x"}, "extra operand 'x'"},
        usage_error_case{{"--print=12-25-95", "12-26-95"}, "extra operand '12-26-95'"},
        usage_error_case{{"--date-of", "5", "6"}, "extra operand '6'"},
        usage_error_case{{"--print", "--date-of", "5"},
                         "options '--print' and '--date-of' cannot be used together"}));

// After "--" every argument is an operand, as getopt reads them; an option
// that needs a value and meets "--" takes the first operand after it, or
// "--" itself when none follows.
TEST(UsageEndOfOptions, EveryArgumentAfterItIsAnOperand)
{
    struct end_case {
        std::vector<std::string> args;
        int status;
        const char* out;
        const char* err;
    };
    for (const end_case& c : {
             end_case{{"--print", "--", "12-25-95"}, 0, "3280\n", ""},
             end_case{{"--print", "--", "1995-12-25"}, 0, "3280\n", ""},
             end_case{{"--print", "--"}, 0, "3646\n", ""},
             end_case{{"--print=12-25-95", "--"}, 0, "3280\n", ""},
             end_case{{"--date-of", "--", "3280"}, 0, "1995-12-25 Monday\n", ""},
             end_case{{"--date-of", "--"}, 2, "", "daycount: invalid netmail day '--' (expected a whole number)\n"},
             end_case{{"--print", "--", "--help"}, 2, "",
                      "daycount: invalid date '--help' (expected MM-DD-YY, MM-DD-YYYY or YYYY-MM-DD)\n"},
         }) {
        std::string shown;
        for (const auto& each : c.args)
            shown += " " + each;
        run_result r = run_daycount(
            {.args = c.args, .env = {"TZ=UTC", "DAYCOUNT_CONSOLE=ansi"}, .fake_clock = "1996-12-25 12:00:00"});
        EXPECT_EQ(r.status, c.status) << shown;
        EXPECT_EQ(r.out, c.out) << shown;
        EXPECT_EQ(r.err, c.err) << shown;
    }
}

TEST(UsageHelp, WinsOverWhatFollowsIt)
{
    // As GNU tools do: --help and --version act as soon as they are read.
    for (const char* later : {"--bogus", "12-25-95", "--help=x"}) {
        run_result run = run_with({"--help", later}, {});
        EXPECT_EQ(run.status, 0) << later;
        EXPECT_EQ(run.out.rfind("Usage: daycount ", 0), 0u) << later;
        EXPECT_EQ(run.err, "") << later;
    }
}

TEST(UsageWriteFailure, GivesStatusOne)
{
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full here";
    // /dev/full takes no bytes: the text is lost, and the status and a
    // message say so.
    for (const char* arg : {"--help", "--version"}) {
        run_result run = run_with({arg}, {}, {"sh", "-c", "exec \"$0\" \"$@\" >/dev/full"});
        EXPECT_EQ(run.status, 1) << arg;
        EXPECT_EQ(run.err, "daycount: write error: No space left on device\n") << arg;
    }
}

}  // namespace
