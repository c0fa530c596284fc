// The terminal session: the input mode, taken at the first key wait and
// kept to the end of the run, and the signal handlers that put the terminal
// back before the process ends or stops, take it again when the process is
// back in the foreground, and tell the renderer of a new size.  Handlers do
// only what is safe in a signal handler: write bytes prepared ahead, call
// tcsetattr, set a flag and wake the key wait through a pipe.  Drawing is
// left to the next flush, and a process in the background touches nothing.
#include "platform/posix/terminal_session.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <daycount/platform/console_render.h>
#include "platform/posix/ending_signals.h"
#include "platform/posix/write_all.h"

namespace {

// ---- the restore bytes -------------------------------------------------------

// Two buffers, so that a handler always reads a complete one while the
// other is rebuilt.
constexpr size_t restore_capacity = 128;
char restore_bytes[2][restore_capacity];
volatile sig_atomic_t restore_length[2];
volatile sig_atomic_t restore_fd[2] = {-1, -1};
volatile sig_atomic_t restore_current = 0;

// ---- the input mode ----------------------------------------------------------

termios found_termios;  // the terminal's settings before the first key wait
termios raw_termios;    // ours
volatile sig_atomic_t input_fd = -1;  // the terminal in our mode, or -1
int input_eof = -1;

// ---- events ------------------------------------------------------------------

volatile sig_atomic_t resized = 0;
volatile sig_atomic_t resumed = 0;
int wake_pipe[2] = {-1, -1};

// ---- the handlers ------------------------------------------------------------

bool installed = false;
struct sigaction previous[NSIG];  // what each signal we took had before
struct sigaction own[NSIG];       // what we put in its place
bool ours[NSIG];

bool in_foreground(int fd)
{
    pid_t group = tcgetpgrp(fd);
    return group < 0 || group == getpgrp();
}

void wake()
{
    if (wake_pipe[1] >= 0) {
        ssize_t ignored = write(wake_pipe[1], "", 1);  // a full pipe is awake already
        (void)ignored;
    }
}

// The terminal as it was: the prepared bytes, then the settings.
void restore_terminal()
{
    int current = restore_current;
    int fd = restore_fd[current];
    if (fd >= 0 && in_foreground(fd))
        write_all(fd, restore_bytes[current], static_cast<size_t>(restore_length[current]));
    int in = input_fd;
    if (in >= 0 && in_foreground(in))
        tcsetattr(in, TCSANOW, &found_termios);
}

// Back in the foreground: our settings again, and the screen drawn anew by
// the next flush (the shell has written over it and reset the modes).
void take_terminal_again()
{
    int in = input_fd;
    int fd = in >= 0 ? in : restore_fd[restore_current];
    if (fd >= 0 && !in_foreground(fd))
        return;  // continued in the background: wait for the next SIGCONT
    if (in >= 0)
        tcsetattr(in, TCSANOW, &raw_termios);
    resumed = 1;
    wake();
}

struct sigaction stop_action;

void on_stop(int, siginfo_t*, void*)
{
    int saved_errno = errno;
    restore_terminal();
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, nullptr);
    raise(SIGTSTP);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);  // the process stops here
    // Continued.  (In an orphaned process group the stop was discarded and
    // no SIGCONT comes: take the terminal again here either way.)
    sigaction(SIGTSTP, &stop_action, nullptr);
    take_terminal_again();
    errno = saved_errno;
}

void on_continue(int)
{
    int saved_errno = errno;
    take_terminal_again();
    errno = saved_errno;
}

void on_resize(int)
{
    int saved_errno = errno;
    resized = 1;
    wake();
    errno = saved_errno;
}

// Takes a signal over where its action is the default, as a guest in its
// program does: what the program handles or ignores stays the program's.
void take_over(int number, const struct sigaction& action)
{
    ours[number] = signal_take_over(number, action, previous[number]);
    if (ours[number])
        own[number] = action;
}

void install_handlers()
{
    // Nothing arrives while the dispositions change: a signal sent in the
    // moment it is ours waits, and is taken by the action in place after.
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);

    ending_catch(ending_client::session);

    stop_action = {};
    stop_action.sa_sigaction = on_stop;
    stop_action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigfillset(&stop_action.sa_mask);
    take_over(SIGTSTP, stop_action);

    struct sigaction continued {};
    continued.sa_handler = on_continue;
    continued.sa_flags = SA_RESTART;
    sigfillset(&continued.sa_mask);
    take_over(SIGCONT, continued);

    struct sigaction resize {};
    resize.sa_handler = on_resize;
    resize.sa_flags = SA_RESTART;
    sigemptyset(&resize.sa_mask);
    take_over(SIGWINCH, resize);

    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void remove_handlers()
{
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    for (int number = 1; number < NSIG; ++number)
        if (ours[number]) {
            signal_give_back(number, previous[number], own[number]);
            ours[number] = false;
        }
    ending_uncatch(ending_client::session);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void end_input()
{
    int in = input_fd;
    if (in < 0)
        return;
    input_fd = -1;
    // Typed-ahead input stays for whoever reads next.  From the background
    // the settings are not ours to set (and were put back at the stop).
    if (in_foreground(in))
        tcsetattr(in, TCSANOW, &found_termios);
}

}  // namespace

void term_restore_now() { restore_terminal(); }

void term_session_begin()
{
    if (installed)
        return;
    installed = true;
    if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        wake_pipe[0] = wake_pipe[1] = -1;
    install_handlers();
}

void term_session_end()
{
    end_input();
    if (!installed)
        return;
    term_set_restore(-1, nullptr, 0);
    remove_handlers();
    installed = false;
    for (int& each : wake_pipe) {
        if (each >= 0)
            close(each);
        each = -1;
    }
    resized = 0;
    resumed = 0;
}

void term_set_restore(int draw_fd, const char* bytes, size_t length)
{
    if (length > restore_capacity)
        length = restore_capacity;
    int next = 1 - restore_current;
    if (length > 0)
        std::memcpy(restore_bytes[next], bytes, length);
    restore_length[next] = static_cast<sig_atomic_t>(length);
    restore_fd[next] = length > 0 ? draw_fd : -1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    restore_current = next;
}

bool term_foreground(int fd) { return in_foreground(fd); }

int term_open_tty(int access)
{
    int fd = open("/dev/tty", access | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 || fd > 2)
        return fd;
    // A closed standard descriptor took it.
    int high = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    close(fd);
    return high;
}

void con_restore_terminal() { restore_terminal(); }

bool term_input_begin(int fd, int& eof_byte)
{
    if (input_fd == fd) {
        eof_byte = input_eof;
        return true;
    }
    termios found;
    if (tcgetattr(fd, &found) != 0)
        return false;
    end_input();  // another terminal than before
    term_session_begin();
    if (!in_foreground(fd)) {
        // Started in the background: setting the terminal stops the process
        // (SIGTTOU) until it is in the foreground, as it stops any program
        // that does; the settings are read again there.
        tcsetattr(fd, TCSANOW, &found);
        tcgetattr(fd, &found);
    }
    found_termios = found;
    raw_termios = found;
    raw_termios.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw_termios.c_cc[VMIN] = 1;
    raw_termios.c_cc[VTIME] = 0;
    input_eof = found.c_cc[VEOF] == _POSIX_VDISABLE ? -1 : found.c_cc[VEOF];
    std::atomic_signal_fence(std::memory_order_seq_cst);
    input_fd = fd;  // from here on every end puts the settings back
    tcsetattr(fd, TCSANOW, &raw_termios);
    eof_byte = input_eof;
    return true;
}

unsigned term_take_events()
{
    unsigned events = 0;
    if (resized) {
        resized = 0;
        events |= term_event_resized;
    }
    if (resumed) {
        resumed = 0;
        events |= term_event_resumed;
    }
    return events;
}

unsigned term_pending_events()
{
    return (resized ? term_event_resized : 0) | (resumed ? term_event_resumed : 0);
}

int term_wake_fd() { return wake_pipe[0]; }

void term_drain_wake()
{
    char bytes[64];
    if (wake_pipe[0] >= 0)
        while (read(wake_pipe[0], bytes, sizeof bytes) > 0) {
        }
}
