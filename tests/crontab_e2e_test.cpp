// The crontabs of the README and the manual page, run as cron runs them:
// /bin/sh with cron's own environment (PATH=/usr/bin:/bin and nothing of a
// login shell) and the crontab's variable lines, the program installed in
// /usr/local/bin (here a scratch directory standing for it) and the board's
// directories under /srv (a scratch directory too).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_binary.h"

namespace {

namespace fs = std::filesystem;

std::string source_text(const std::string& name)
{
    std::ifstream in(std::string(TESTS_SOURCE_DIR) + "/../" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The examples of a document, one text each: the README's fenced blocks, or
// the manual page's .EX blocks with roff's escapes read back.
std::vector<std::string> readme_examples()
{
    std::vector<std::string> blocks;
    std::istringstream lines(source_text("README.md"));
    std::string line, block;
    bool inside = false;
    while (std::getline(lines, line)) {
        if (line.rfind("```", 0) == 0) {
            if (inside)
                blocks.push_back(block);
            inside = !inside;
            block.clear();
        } else if (inside) {
            block += line + "\n";
        }
    }
    return blocks;
}

std::vector<std::string> manual_examples()
{
    std::vector<std::string> blocks;
    std::istringstream lines(source_text("docs/daycount.1"));
    std::string line, block;
    bool inside = false;
    const std::pair<std::string, std::string> escapes[] = {{"\\-", "-"}, {"\\(aq", "'"}, {"\\e", "\\"}};
    while (std::getline(lines, line)) {
        if (line == ".EX" || line == ".EE") {
            if (inside)
                blocks.push_back(block);
            inside = line == ".EX";
            block.clear();
        } else if (inside) {
            for (const auto& [escape, text] : escapes)
                for (size_t at; (at = line.find(escape)) != std::string::npos;)
                    line.replace(at, escape.size(), text);
            block += line + "\n";
        }
    }
    return blocks;
}

struct crontab {
    std::vector<std::string> variables;  // NAME=value, in order
    std::vector<std::string> commands;   // what follows the five time fields
};

// The crontab an example holds, if it holds one: variable lines and
// entries, nothing else.
bool as_crontab(const std::string& block, crontab& table)
{
    const std::regex entry(R"(^([0-9*,/-]+\s+){5}(.+)$)");
    const std::regex variable(R"(^[A-Za-z_][A-Za-z0-9_]*=.*$)");
    table = {};
    std::istringstream lines(block);
    std::smatch found;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty())
            return !table.commands.empty();
        if (std::regex_match(line, found, entry))
            table.commands.push_back(found[2]);
        else if (std::regex_match(line, variable) && table.commands.empty())
            table.variables.push_back(line);
        else
            return false;
    }
    return !table.commands.empty();
}

void replace_all(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
}

class Crontab : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = fs::canonical(make_scratch_dir()).string();
        fs::create_directories(scratch + "/usr/local/bin");
        fs::create_symlink(DAYCOUNT_BINARY, scratch + "/usr/local/bin/daycount");
        fs::create_directories(scratch + "/srv/bbs/log");
        fs::create_directories(scratch + "/srv/fido/MAILIN");
    }
    void TearDown() override { remove_tree(scratch); }

    // Text of the crontab with the installed program and /srv in the scratch
    // directory.
    std::string here(std::string text) const
    {
        replace_all(text, "/usr/local/", scratch + "/usr/local/");
        replace_all(text, "/srv/", scratch + "/srv/");
        return text;
    }

    // One entry as cron runs it on 25 December 1996, day 3646.
    run_result run_entry(const crontab& table, const std::string& command) const
    {
        std::vector<std::string> env = {"PATH=/usr/bin:/bin", "SHELL=/bin/sh", "HOME=" + scratch,
                                        "LOGNAME=nobody", "TZ=UTC"};
        for (const std::string& each : table.variables) {
            const std::string name = each.substr(0, each.find('=') + 1);
            std::erase_if(env, [&](const std::string& set) { return set.rfind(name, 0) == 0; });
            env.push_back(here(each));
        }
        return run_daycount({.env = env,
                             .fake_clock = "1996-12-25 00:05:00",
                             .working_dir = scratch,
                             .wrapper = {"/bin/sh", "-c", here(command)}});
    }

    std::string scratch;
};

TEST_F(Crontab, TheDocumentsCrontabsFindTheProgramAndDoTheirWork)
{
    for (const auto& [document, examples] :
         {std::pair{"README.md", readme_examples()}, std::pair{"daycount.1", manual_examples()}}) {
        SCOPED_TRACE(document);
        bool daily_log = false, stale_echoes = false;
        for (const std::string& block : examples) {
            crontab table;
            if (!as_crontab(block, table))
                continue;
            for (const std::string& command : table.commands) {
                SCOPED_TRACE(command);
                // cron would end the command at a '%'.
                EXPECT_EQ(command.find('%'), std::string::npos);
                if (command.find("daycount --print") != std::string::npos) {
                    write_file(scratch + "/srv/bbs/log/board.log", "a day's log\n");
                    run_result r = run_entry(table, command);
                    EXPECT_EQ(r.status, 0) << r.err;
                    EXPECT_EQ(r.err, "");
                    EXPECT_EQ(read_file(scratch + "/srv/bbs/log/day3645.log"), "a day's log\n");
                    fs::remove(scratch + "/srv/bbs/log/day3645.log");
                    daily_log = true;
                } else if (command.find("daycount --echoes --stale 7") != std::string::npos) {
                    // An echo quiet for 46 days is told; with only one of
                    // today's, nothing is.
                    write_file(scratch + "/srv/fido/MAILIN/F3600123.E01", "");
                    run_result r = run_entry(table, command);
                    EXPECT_EQ(r.status, 0) << r.err;
                    EXPECT_EQ(r.out, "ECHO     DRIVE    DAY  DATE           AGE\n"
                                     "E01/123  D:      3600  1996-11-09      46\n");
                    fs::remove(scratch + "/srv/fido/MAILIN/F3600123.E01");
                    write_file(scratch + "/srv/fido/MAILIN/F3646123.E01", "");
                    r = run_entry(table, command);
                    EXPECT_EQ(r.status, 0) << r.err;
                    EXPECT_EQ(r.out, "");
                    EXPECT_EQ(r.err, "");
                    fs::remove(scratch + "/srv/fido/MAILIN/F3646123.E01");
                    stale_echoes = true;
                }
            }
        }
        EXPECT_TRUE(daily_log) << "no crontab of the daily log";
        EXPECT_TRUE(stale_echoes) << "no crontab of the stale echoes";
    }
}

}  // namespace
