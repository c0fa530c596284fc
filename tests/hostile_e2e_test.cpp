// The built program against hostile first arguments: huge ones, bytes above
// 127, printf conversions, path climbs and the shortest forms of every mode.
// Each run must end with its defined status and screen, write nothing, and
// leave on standard error only its one message, printable and of bounded
// length (so no sanitizer report under the sanitizer build, where the same
// test runs that build's binary).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_binary.h"

namespace {

// What the screen must show after the run.
enum class screen_kind {
    refused_date,    // the result window with the clock's own date
    echo_not_found,  // the result window and the echo's not-found window
    refused_name,    // the message only, no window
    entry_ended,     // the entry window and the end-of-input message
};

struct hostile_case {
    const char* label;  // the test's name
    std::string argument;
    int status;
    screen_kind screen;
    const char* also_shown = nullptr;  // a further text the screen must hold
};

std::string high_bytes()
{
    std::string bytes;
    for (int b = 128; b <= 255; ++b)
        bytes.push_back(static_cast<char>(b));
    return bytes;
}

const std::string long_run(10000, 'A');

const hostile_case cases[] = {
    {"TenThousandLetters", long_run, 2, screen_kind::refused_date},
    {"TenThousandDigits", std::string(10000, '9'), 2, screen_kind::refused_date},
    {"TenThousandSlashes", std::string(10000, '/'), 2, screen_kind::refused_date},
    {"HugeBatchName", "/SE:" + long_run, 2, screen_kind::refused_name},
    {"HugeEchoArgument", "E01/" + long_run, 0, screen_kind::echo_not_found,
     "For Echo: E01/AAAAAAAAAA"},
    {"EntryWithJunkAndNoInput", "-I" + std::string(500, '\x7f') + "%n", 2,
     screen_kind::entry_ended},
    {"BytesAbove127", high_bytes(), 2, screen_kind::refused_date},
    {"EchoOfBytesAbove127", "E\xC8\xFF/\x80\x81\x82", 0, screen_kind::echo_not_found},
    {"ConversionsStringCount", "%s%n", 2, screen_kind::refused_date},
    {"ConversionsCounts", "%n%n%n", 2, screen_kind::refused_date},
    // The argument reaches the echo window upper-cased, as text.
    {"EchoWithConversions", "E01/%s%n", 0, screen_kind::echo_not_found, "For Echo: E01/%S%N"},
    {"BatchNameWithConversion", "/SE:%s", 2, screen_kind::refused_name},
    {"LoneE", "E", 2, screen_kind::refused_date},
    {"LoneSlash", "/", 2, screen_kind::refused_date},
    {"LoneDash", "-", 2, screen_kind::refused_date},
    {"ColourCodes", "//W//Y", 2, screen_kind::refused_date},
    {"EchoWithoutName", "E12/", 0, screen_kind::echo_not_found, "For Echo: E12/"},
    {"EchoWithShortName", "E12/3", 0, screen_kind::echo_not_found, "For Echo: E12/3"},
    {"EchoClimbingBackslash", "E01/..\\", 0, screen_kind::echo_not_found},
    {"EchoClimbingSlash", "E01/../", 0, screen_kind::echo_not_found},
    {"EmptyArgument", "", 2, screen_kind::refused_date},
};

class HostileCommandLine : public ::testing::TestWithParam<hostile_case> {
protected:
    void SetUp() override
    {
        scratch = make_scratch_dir();
        ASSERT_FALSE(scratch.empty());
        std::filesystem::create_directory(scratch + "/host");
        std::filesystem::create_directory(scratch + "/work");
    }
    void TearDown() override { remove_tree(scratch); }

    std::string scratch;
};

bool holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST_P(HostileCommandLine, EndsWithItsStatusAndScreen)
{
    const hostile_case& c = GetParam();
    run_result r = run_daycount({.args = {c.argument},
                                 .env = {"GTPATH=" + scratch + "/host", "TZ=UTC"},
                                 .fake_clock = "1996-12-25 12:00:00",
                                 .working_dir = scratch + "/work"});

    ASSERT_LT(r.status, 128) << "ended by signal " << r.status - 128 << "\n" << r.err;
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    // On standard error the run's one message, if it has one: no sanitizer
    // report, no failed write, no raw byte of the argument.
    std::string begins, ends;
    switch (c.screen) {
    case screen_kind::refused_date:
        begins = "daycount: invalid date '";
        ends = " (expected MM-DD-YY or MM-DD-YYYY)\n";
        break;
    case screen_kind::refused_name:
        begins = "daycount: invalid /SE: name '";
        ends = " (letters, digits and $_#@-.!~ only, at most 29)\n";
        break;
    case screen_kind::entry_ended:
        begins = ends = "daycount: standard input ended before a date was typed\n";
        break;
    case screen_kind::echo_not_found: break;
    }
    if (begins.empty()) {
        EXPECT_EQ(r.err, "");
    } else {
        EXPECT_EQ(r.err.rfind(begins, 0), 0u) << r.err;
        ASSERT_GE(r.err.size(), ends.size()) << r.err;
        EXPECT_EQ(r.err.substr(r.err.size() - ends.size()), ends) << r.err;
        EXPECT_LT(r.err.size(), 400u) << r.err;
        for (size_t i = 0; i + 1 < r.err.size(); ++i) {
            auto b = static_cast<unsigned char>(r.err[i]);
            EXPECT_TRUE(b >= 0x20 && b < 0x7F) << "byte " << int(b) << " at " << i << ": " << r.err;
        }
    }

    switch (c.screen) {
    case screen_kind::refused_date:
        EXPECT_TRUE(holds(r.out, "Netmail Day")) << r.out;
        EXPECT_TRUE(holds(r.out, "Wednesday  12-25-1996")) << r.out;
        EXPECT_TRUE(holds(r.out, " 3646 ")) << r.out;
        break;
    case screen_kind::echo_not_found:
        EXPECT_TRUE(holds(r.out, "Netmail Day")) << r.out;
        EXPECT_TRUE(holds(r.out, " 3646 ")) << r.out;
        EXPECT_TRUE(holds(r.out, "No F CTL Files Could")) << r.out;
        break;
    case screen_kind::refused_name:
        EXPECT_FALSE(holds(r.out, "Netmail Day")) << r.out;
        EXPECT_FALSE(holds(r.out, "╔")) << r.out;
        EXPECT_TRUE(holds(r.out, "/SE:")) << r.out;
        break;
    case screen_kind::entry_ended:
        EXPECT_FALSE(holds(r.out, "Netmail Day")) << r.out;
        EXPECT_TRUE(holds(r.out, "Please Enter The Date")) << r.out;
        EXPECT_TRUE(holds(r.out, "Date entry ended")) << r.out;
        break;
    }
    if (c.also_shown) {
        EXPECT_TRUE(holds(r.out, c.also_shown)) << r.out;
    }

    // None of these writes anything: not the batch file, not in the
    // working directory.
    EXPECT_TRUE(std::filesystem::is_empty(scratch + "/host"));
    EXPECT_TRUE(std::filesystem::is_empty(scratch + "/work"));
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostileCommandLine, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<hostile_case>& info) {
                             return std::string(info.param.label);
                         });

}  // namespace
