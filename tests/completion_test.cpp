// The bash completion file, sourced into a non-interactive bash: the words
// it offers for a command line, as bash would split it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_binary.h"

namespace {

bool have_bash() { return std::system("bash -c 'complete -F true x' >/dev/null 2>&1") == 0; }

const std::string completion_file = TESTS_SOURCE_DIR "/../completion/daycount.bash";

// What a bash without start-up files prints for script, with its status:
// "(failed) ..." when it does not end with 0.
std::string run_bash(const std::string& script)
{
    std::string command = "bash --norc --noprofile -c " + shell_quoted(script) + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "(failed) no pipe";
    std::string out;
    char chunk[256];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        out.append(chunk, n);
    int status = pclose(pipe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "(failed) " + out;
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// The completions of the last of words (the word being completed), as
// _daycount leaves them in COMPREPLY, for a command line that begins with
// program, run with the environment assignments given.
std::string complete(const std::vector<std::string>& words, const std::string& program = "daycount",
                     const std::string& environment = "")
{
    std::string script = environment + " source " + shell_quoted(completion_file) +
                         " && COMP_WORDS=(" + shell_quoted(program);
    for (const auto& each : words)
        script.append(" ").append(shell_quoted(each));
    script += ") && COMP_CWORD=" + std::to_string(words.size()) +
              " && _daycount && printf '%s\\n' \"${COMPREPLY[*]}\"";
    return run_bash(script);
}

TEST(Completion, OffersTheOptionsAndTheDosForms)
{
    if (!have_bash())
        GTEST_SKIP() << "bash with programmable completion is not installed";
    struct completion_case {
        std::vector<std::string> words;
        std::string offered;
    };
    const std::string all_long =
        "--help --version --print --date-of --age --echoes --stale --verbose --no-header";
    for (const completion_case& c : {
             completion_case{{"--pr"}, "--print"},
             completion_case{{"--d"}, "--date-of"},
             completion_case{{"--"}, all_long},
             completion_case{{"/S"}, "/SE /SE:"},
             completion_case{{"/I"}, "/I"},
             completion_case{{"-S"}, "-SE -SE:"},
             completion_case{{""}, "/SE /SE: /I " + all_long},
             // Options may follow an option, but no value is guessed.
             completion_case{{"--echoes", "--st"}, "--stale"},
             completion_case{{"--age", "E01/123", "--verb"}, "--verbose"},
             completion_case{{"--v"}, "--version --verbose"},
             completion_case{{"--date-of", ""}, ""},
             completion_case{{"--stale", ""}, ""},
             completion_case{{"--print", "=", ""}, ""},
             completion_case{{"--print", "12"}, ""},
             // After a mode of the windows, nothing more counts.
             completion_case{{"12-25-95", "--"}, ""},
             completion_case{{"/SE", ":", ""}, ""},
             // In any case, as the program reads them; offered in their own.
             completion_case{{"--ECH"}, "--echoes"},
             completion_case{{"--Pr"}, "--print"},
             completion_case{{"/i"}, "/I"},
             completion_case{{"/se"}, "/SE /SE:"},
             completion_case{{"-i"}, "-I"},
             completion_case{{"--echoes", "--NO"}, "--no-header"},
             completion_case{{"--ECHOES", "--st"}, "--stale"},
             // After "--" only operands follow.
             completion_case{{"--print", "--", "--"}, ""},
             completion_case{{"--echoes", "--", "--st"}, ""},
         }) {
        std::string shown;
        for (const auto& each : c.words)
            shown += "[" + each + "]";
        EXPECT_EQ(complete(c.words), c.offered) << shown;
    }
}

// After --age the echoes come from the program itself, as
// `daycount --echoes --no-header` lists them; nothing when it finds none or
// cannot be run.
TEST(Completion, OffersTheEchoesAfterAge)
{
    if (!have_bash())
        GTEST_SKIP() << "bash with programmable completion is not installed";
    const std::string scratch = make_scratch_dir();
    ASSERT_FALSE(scratch.empty());
    std::filesystem::create_directories(scratch + "/c/MAILIN");
    for (const char* name : {"F3600123.E01", "F3000200.E02", "F3640300.E12"})
        write_file(scratch + "/c/MAILIN/" + name, "");
    // A DAYCOUNT_CONSOLE of the user's own does not turn the table into
    // the window.
    const std::string drives = "DAYCOUNT_DRIVE_C=" + shell_quoted(scratch + "/c") + " DAYCOUNT_CONSOLE=tty";
    struct completion_case {
        std::vector<std::string> words;
        std::string offered;
    };
    for (const completion_case& c : {
             completion_case{{"--age", ""}, "E02/200 E01/123 E12/300"},
             completion_case{{"--age", "e0"}, "E02/200 E01/123"},
             completion_case{{"--AGE", "E1"}, "E12/300"},
             completion_case{{"--verbose", "--age", ""}, "E02/200 E01/123 E12/300"},
             completion_case{{"--age", "=", "E01"}, "E01/123"},
             completion_case{{"--age", "--", "E02"}, "E02/200"},
             completion_case{{"--age", "X"}, ""},
         }) {
        std::string shown;
        for (const auto& each : c.words)
            shown += "[" + each + "]";
        EXPECT_EQ(complete(c.words, DAYCOUNT_BINARY, "export " + drives + " &&"), c.offered) << shown;
    }
    // No control file: status 4, nothing offered; nor by a program that is
    // not there.
    std::filesystem::remove_all(scratch + "/c/MAILIN");
    EXPECT_EQ(complete({"--age", ""}, DAYCOUNT_BINARY, "export " + drives + " &&"), "");
    EXPECT_EQ(complete({"--age", ""}, scratch + "/no-such-daycount"), "");
    remove_tree(scratch);
}

TEST(Completion, IsRegisteredForDaycount)
{
    if (!have_bash())
        GTEST_SKIP() << "bash with programmable completion is not installed";
    EXPECT_EQ(run_bash("source " + shell_quoted(completion_file) + " && complete -p daycount"),
              "complete -F _daycount daycount");
}

}  // namespace
