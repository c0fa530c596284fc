// The bash completion file, sourced into a non-interactive bash: the words
// it offers for a command line, as bash would split it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool have_bash() { return std::system("bash -c 'complete -F true x' >/dev/null 2>&1") == 0; }

// Text as one word for a shell, in single quotes.
std::string shell_word(const std::string& text)
{
    std::string word = "'";
    for (char c : text)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

const std::string completion_file = TESTS_SOURCE_DIR "/../completion/daycount.bash";

// What a bash without start-up files prints for script, with its status:
// "(failed) ..." when it does not end with 0.
std::string run_bash(const std::string& script)
{
    std::string command = "bash --norc --noprofile -c " + shell_word(script) + " 2>&1";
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
// _daycount leaves them in COMPREPLY.
std::string complete(const std::vector<std::string>& words)
{
    std::string script = "source " + shell_word(completion_file) + " && COMP_WORDS=(daycount";
    for (const auto& each : words)
        script.append(" ").append(shell_word(each));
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
    const std::string all_long = "--help --version --print --date-of --age --echoes --stale --verbose";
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
         }) {
        std::string shown;
        for (const auto& each : c.words)
            shown += "[" + each + "]";
        EXPECT_EQ(complete(c.words), c.offered) << shown;
    }
}

TEST(Completion, IsRegisteredForDaycount)
{
    if (!have_bash())
        GTEST_SKIP() << "bash with programmable completion is not installed";
    EXPECT_EQ(run_bash("source " + shell_word(completion_file) + " && complete -p daycount"),
              "complete -F _daycount daycount");
}

}  // namespace
