// The one handler for every signal whose default ends the process, and the
// holding of those signals over calls that must not be torn apart.  The
// handler removes the files' named temporaries, puts the terminal back and
// ends the process by the same signal (a signal ignored at the start stays
// ignored); it does only what is safe in a signal handler.
#include "platform/posix/ending_signals.h"

#include <unistd.h>

namespace {

struct sigaction previous[NSIG];  // what each signal we took had before
bool ours[NSIG];
int session_catches = 0;
int file_catches = 0;

sigset_t held_before;
volatile sig_atomic_t holding = 0;
volatile sig_atomic_t deferred = 0;  // a fault sent while holding, taken at the release

// Raised by the processor for the instruction that is running: after the
// handler returns the instruction runs again and faults again.
bool raised_by_processor(int number, const siginfo_t* info)
{
    return processor_fault_kind(number) && info && info->si_code > 0;
}

void on_ending_signal(int number, siginfo_t* info, void*)
{
    if (holding && processor_fault_kind(number) && !raised_by_processor(number, info)) {
        deferred = number;
        return;
    }
    files_remove_temporaries_now();
    term_restore_now();
    // What handled the signal before us (the default: the end of the
    // process) takes it now.
    sigaction(number, &previous[number], nullptr);
    if (raised_by_processor(number, info))
        return;
    raise(number);  // pending: the signal is blocked in its own handler
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, number);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    _exit(128 + number);  // reached only if the earlier handler returned
}

// Every ending signal ours exactly where some client wants it; one given
// back gets the action it had before, unless the program has put its own
// in place since.  As a guest in its program, the handler goes only where
// the action is still the default: what the program handles is the
// program's, and what is ignored (by nohup, by a shell for a background
// job) stays ignored.  Nothing arrives while the dispositions change: a
// signal sent in the moment it is ours waits, and is taken by the action in
// place after.
void settle()
{
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    struct sigaction ending {};
    ending.sa_sigaction = on_ending_signal;
    ending.sa_flags = SA_SIGINFO;
    sigfillset(&ending.sa_mask);  // one handler at a time
    const bool wanted = session_catches > 0 || file_catches > 0;
    for_each_ending_signal([&](int number) {
        if (ours[number] && !wanted) {
            signal_give_back(number, previous[number], ending);
            ours[number] = false;
        } else if (!ours[number] && wanted) {
            ours[number] = signal_take_over(number, ending, previous[number]);
        }
    });
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

int& catches_of(ending_client client)
{
    return client == ending_client::session ? session_catches : file_catches;
}

// Whether two actions call the same handler, in the same form.
bool same_handler(const struct sigaction& a, const struct sigaction& b)
{
    const bool info = a.sa_flags & SA_SIGINFO;
    if (info != static_cast<bool>(b.sa_flags & SA_SIGINFO))
        return false;
    return info ? a.sa_sigaction == b.sa_sigaction : a.sa_handler == b.sa_handler;
}

}  // namespace

bool signal_action_default(const struct sigaction& action)
{
    return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_DFL;
}

// One call in the common case, either way: the action replaced is read as
// the new one goes in.
bool signal_take_over(int number, const struct sigaction& action, struct sigaction& previous)
{
    if (sigaction(number, &action, &previous) != 0)
        return false;
    if (signal_action_default(previous))
        return true;
    sigaction(number, &previous, nullptr);
    return false;
}

void signal_give_back(int number, const struct sigaction& previous, const struct sigaction& own)
{
    struct sigaction replaced {};
    sigaction(number, &previous, &replaced);
    if (!same_handler(replaced, own))
        sigaction(number, &replaced, nullptr);
}

bool processor_fault_kind(int number)
{
    return number == SIGSEGV || number == SIGBUS || number == SIGILL || number == SIGFPE ||
           number == SIGTRAP || number == SIGSYS;
}

void ending_hold()
{
    sigset_t held;
    sigemptyset(&held);
    for_each_ending_signal([&](int number) {
        if (!processor_fault_kind(number))
            sigaddset(&held, number);
    });
    sigprocmask(SIG_BLOCK, &held, &held_before);
    holding = 1;
}

void ending_release()
{
    holding = 0;
    sigprocmask(SIG_SETMASK, &held_before, nullptr);  // what waited is taken here
    if (int number = deferred) {
        deferred = 0;
        raise(number);
    }
}

void ending_catch(ending_client client)
{
    if (catches_of(client)++ == 0)
        settle();
}

void ending_uncatch(ending_client client)
{
    int& catches = catches_of(client);
    if (catches > 0 && --catches == 0)
        settle();
}
