/*
 * Starts the program in a child process with a built-up environment and argument list, then feeds
 * its input and drains both outputs in one poll loop before collecting its status. The rest serves
 * the tests around such runs: files, shell quoting, and commands run as another user. Scratch
 * directories share one set: making one adds its path, remove_tree takes it out, and a check after
 * the last test fails for any still there.
 */
#include "support/run_binary.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#ifndef DAYCOUNT_BINARY
#error "DAYCOUNT_BINARY must name the built program"
#endif

namespace {

// The '=' must follow at once, so "PATHS=x" does not count as PATH.
bool has_name(const std::vector<std::string>& env, const char* name)
{
    size_t length = std::strlen(name);
    for (const auto& each : env)
        if (each.compare(0, length, name) == 0 && each.size() > length && each[length] == '=')
            return true;
    return false;
}

}  // namespace

run_result run_daycount(const run_options& options)
{
    std::vector<std::string> env = options.env;
    if (!has_name(env, "DAYCOUNT_CONSOLE"))
        env.push_back("DAYCOUNT_CONSOLE=text");
    if (!has_name(env, "PATH"))
        env.push_back("PATH=/usr/local/bin:/usr/bin:/bin");
    if (!has_name(env, "HOME"))
        env.push_back("HOME=/tmp");
    std::vector<std::string> preload = options.preload;
    if (!options.fake_clock.empty()) {
        env.push_back("FAKE_CLOCK=" + options.fake_clock);
        preload.push_back(FAKE_CLOCK_LIBRARY);
    }
    // LD_PRELOAD takes one list, so the caller's libraries and the clock's are joined with blanks
    // into a single entry.
    if (!preload.empty()) {
        std::string libraries;
        for (const auto& each : preload)
            libraries += (libraries.empty() ? "" : " ") + each;
        env.push_back("LD_PRELOAD=" + libraries);
        // A sanitizer runtime must come first among preloaded libraries; the
        // test libraries are harmless in front of it.
        if (!has_name(env, "ASAN_OPTIONS"))
            env.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
    }

    // With the wrapper {"valgrind", "-q"} the list becomes valgrind, -q, the binary's path, then
    // the arguments; without one, argv0 or the binary's path comes first.
    std::vector<std::string> argv_strings = options.wrapper;
    std::string program = options.wrapper.empty() ? DAYCOUNT_BINARY : options.wrapper[0];
    argv_strings.push_back(options.argv0.empty() ? DAYCOUNT_BINARY : options.argv0);
    for (const auto& each : options.args)
        argv_strings.push_back(each);
    if (!options.wrapper.empty() && !options.argv0.empty()) {
        // Under a wrapper argument 0 cannot be chosen; run the binary itself.
        argv_strings[options.wrapper.size()] = DAYCOUNT_BINARY;
    }

    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe))
        return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        // The child must drop its copy of the input pipe's write end too, or its own standard
        // input would never come to an end.
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
            close(fd);
        if (!options.working_dir.empty() && chdir(options.working_dir.c_str()) != 0)
            _exit(126);
        std::vector<char*> argv;
        for (auto& each : argv_strings)
            argv.push_back(each.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& each : env)
            envp.push_back(each.data());
        envp.push_back(nullptr);
        // execve takes the binary's exact path; a wrapper is given by name, so execvpe looks it up
        // in PATH.
        if (options.wrapper.empty())
            execve(DAYCOUNT_BINARY, argv.data(), envp.data());
        else
            execvpe(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    // While the parent held the write ends of the output pipes, its reads would never return 0 and
    // the loop below would not see the end.
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);

    run_result result;
    size_t written = 0;
    int in_fd = in_pipe[1];
    // With nothing to send, the program meets the end of its input at once.
    if (options.input.empty()) {
        close(in_fd);
        in_fd = -1;
    }
    fcntl(out_pipe[0], F_SETFL, O_NONBLOCK);
    fcntl(err_pipe[0], F_SETFL, O_NONBLOCK);
    // Input and outputs are served together, because a program blocked on a full output pipe would
    // stop reading its input. The loop ends when both outputs have closed, or when poll fails or
    // sees nothing for ten seconds.
    int open_outputs = 2;
    while (open_outputs > 0) {
        // A closed output stands here as -1, which poll skips.
        pollfd fds[3] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}, {in_fd, POLLOUT, 0}};
        if (poll(fds, in_fd >= 0 ? 3 : 2, 10000) <= 0)
            break;
        for (int i = 0; i < 2; ++i) {
            // A pipe whose writer has gone may report only POLLHUP; the read then returns 0 and
            // closes it.
            if (!(fds[i].revents & (POLLIN | POLLHUP)) || fds[i].fd < 0)
                continue;
            char chunk[4096];
            ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
            if (n > 0) {
                (i == 0 ? result.out : result.err).append(chunk, static_cast<size_t>(n));
            } else if (n == 0) {
                close(fds[i].fd);
                (i == 0 ? out_pipe[0] : err_pipe[0]) = -1;
                --open_outputs;
            }
        }
        if (in_fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n = write(in_fd, options.input.data() + written, options.input.size() - written);
            if (n > 0)
                written += static_cast<size_t>(n);
            // A write may take only part of the input, so the next one goes on from `written`.
            // Closing after the last byte tells the program that its input has ended.
            if (n <= 0 || written == options.input.size()) {
                close(in_fd);
                in_fd = -1;
            }
        }
    }
    if (in_fd >= 0)
        close(in_fd);
    for (int fd : {out_pipe[0], err_pipe[0]})
        if (fd >= 0)
            close(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    // A program ended by signal 11 gives 139.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

namespace {

// The scratch directories made and not yet removed.  A test that drops one
// leaves a daycount-test-* directory in the temporary directory on every
// run: the check after the last test names it, and the run fails.
std::set<std::string> scratch_dirs;

class scratch_dirs_removed : public ::testing::Environment {
public:
    void TearDown() override
    {
        // The disk decides, not the set alone: a directory removed by other means than remove_tree
        // passes.
        for (const std::string& path : scratch_dirs) {
            std::error_code ignored;
            EXPECT_FALSE(std::filesystem::exists(path, ignored))
                << "scratch directory " << path << " was never removed";
        }
    }
};

// Initialized before main runs the tests, which registers the check; the framework owns the object
// and deletes it.
[[maybe_unused]] ::testing::Environment* const scratch_check =
    ::testing::AddGlobalTestEnvironment(new scratch_dirs_removed);

}  // namespace

std::string make_scratch_dir()
{
    std::string pattern =
        (std::filesystem::temp_directory_path() / "daycount-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs the string's own buffer. On failure
    // the caller gets an empty path.
    char* made = mkdtemp(pattern.data());
    if (!made)
        return std::string();
    scratch_dirs.insert(made);
    return made;
}

void remove_tree(const std::string& path)
{
    std::error_code ignored;
    if (path.empty())
        return;
    std::filesystem::remove_all(path, ignored);
    scratch_dirs.erase(path);
}

// A file that cannot be opened reads as empty, which lets callers poll for one that is yet to
// appear.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The ids are changed in a child, since the test process could not take root back. The group goes
// first, because after setuid the process may no longer change it.
bool nobody_can_enter(const std::string& path)
{
    pid_t child = fork();
    if (child == 0)
        _exit(setgid(65534) == 0 && setuid(65534) == 0 && access(path.c_str(), X_OK) == 0 ? 0 : 1);
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A quote inside closes the word, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
std::string shell_quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string attacker_unavailable()
{
    if (geteuid() != 0)
        return "needs root to run commands as user nobody";
    if (!getpwnam("nobody") || !getgrnam("nogroup"))
        return "no user nobody or group nogroup here";
    if (access("/usr/bin/setpriv", X_OK) != 0 && access("/bin/setpriv", X_OK) != 0)
        return "setpriv is not installed";
    return "";
}

std::vector<std::string> nobody_wrapper()
{
    return {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
}

bool as_nobody(const std::string& command)
{
    std::string line;
    for (const auto& word : nobody_wrapper())
        line += word + " ";
    // std::system runs a shell of its own, so the command is quoted to reach the inner sh as one
    // word.
    int status = std::system((line + "sh -c " + shell_quoted(command)).c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
