// The tmux pane of the end-to-end tests (tmux_pane.h).
#include "support/tmux_pane.h"

#include <cstdio>

#include "support/run_binary.h"

// Returns only standard output; a command that cannot be started looks like one that printed
// nothing.
std::string run_shell(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char chunk[4096];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        out.append(chunk, n);
    pclose(pipe);
    return out;
}

void tmux_test::SetUp()
{
    if (run_shell("command -v tmux").empty())
        GTEST_SKIP() << "tmux is not installed";
    scratch = make_scratch_dir();
    ASSERT_FALSE(scratch.empty());
    // A private server whose socket goes away with the scratch directory.
    socket = scratch + "/tmux.sock";
}

void tmux_test::TearDown()
{
    // After a skipped SetUp the socket is still empty and there is no server to end.
    if (!socket.empty())
        tmux("kill-server");
    remove_tree(scratch);
}

std::string tmux_test::tmux(const std::string& arguments)
{
    // Dropping TMUX and the user's configuration keeps a surrounding tmux session from influencing
    // the test.
    return run_shell("env -u TMUX LC_ALL=C.UTF-8 tmux -u -S " + shell_quoted(socket) + " -f /dev/null " +
                     arguments + " 2>/dev/null");
}

void tmux_test::run_in_pane(const std::string& command, int width, int height)
{
    std::string script = "cd " + shell_quoted(scratch) + "\n";
    // A trap, not an ignored signal: the script survives Ctrl-C, yet the command starts with the
    // default action, as ignored signals would be inherited.
    script += "trap 'true' INT QUIT\n";
    script += "ulimit -c 0\n";
    script += "stty -g > before\n";
    script += "echo the shell was here\n";
    script += command + "\n";
    script += "status=$?\n";
    script += "stty -g > after\n";
    // The rename makes status appear complete and after the other files, so finished() cannot see
    // it half written.
    script += "echo $status > status.new && mv status.new status\n";
    // Keeps the pane open, so its screen can still be read once the command has ended.
    script += "exec sleep 600\n";
    write_file(scratch + "/run.sh", script);
    // Each pane on a server of its own: a server just told to end may hold
    // its socket a moment longer, and a session started there can end with it.
    if (panes++ > 0)
        tmux("kill-server");
    socket = scratch + "/tmux" + std::to_string(panes) + ".sock";
    tmux("new-session -d -x " + std::to_string(width) + " -y " + std::to_string(height) + " -s t " +
         shell_quoted("sh " + shell_quoted(scratch + "/run.sh")));
}

std::string tmux_test::file(const char* name) { return read_file(scratch + "/" + name); }

bool tmux_test::finished()
{
    return eventually([&] { return !file("status").empty(); });
}

std::vector<std::string> tmux_test::screen(const char* options)
{
    std::vector<std::string> rows;
    std::string text = tmux(std::string("capture-pane -p ") + options + " -t t");
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        rows.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    // Callers can index any of 25 rows, even when tmux returned nothing.
    rows.resize(25);
    return rows;
}

std::string tmux_test::pane(const char* format) { return tmux("display -p -t t " + shell_quoted(format)); }

// With -l a text such as "Enter" is typed letter by letter, not taken as a key name.
void tmux_test::keys(const std::string& literal) { tmux("send-keys -t t -l " + shell_quoted(literal)); }

bool tmux_test::start_shell()
{
    std::string shell = "cd " + shell_quoted(scratch) + " && exec env -i PATH=/usr/bin:/bin HOME=" +
                        shell_quoted(scratch) + " TERM=\"$TERM\" LC_ALL=C.UTF-8 PS1='$ ' dash -i";
    tmux("new-session -d -x 80 -y 25 -s t " + shell_quoted(shell));
    // The prompt is '$' and a blank, but the captured row comes without its trailing blank.
    return eventually([&] { return screen()[0] == "$"; });
}

std::string tmux_test::program_pid()
{
    std::string pid;
    // Waits for the pid file that the command in the pane writes.
    eventually([&] { return !(pid = file("pid")).empty(); });
    // If none came, npos + 1 is 0 and the empty string stays empty.
    pid.erase(pid.find_last_not_of('\n') + 1);
    return pid;
}
