// The signals whose default action ends the process, as one list for the
// two parts of the platform that must act before such a signal ends it: the
// terminal session (the terminal put back) and the text files (a named
// temporary removed, and no file left half rewritten).  One handler serves
// both; ending_signals.cpp owns it, the list and the holding, and the
// guest's rule by which it and the session's own handlers take a signal
// and give it back.
//
// Processor faults (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS) are in
// the list, since their default ends the process, but are never blocked:
// one raised by the instruction that runs cannot wait.  While signals are
// held, one of their kind sent by another process (kill) waits all the
// same where the handler is in place, and is taken when the hold ends.
#pragma once

#include <signal.h>

// Calls visit(number) for each signal whose default action ends the process
// and that can be caught: the classic ones and the real-time ones.
template <typename Visit>
void for_each_ending_signal(Visit visit)
{
    static constexpr int classic[] = {
        SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
        SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
        SIGSTKFLT,
#endif
#ifdef SIGIO
        SIGIO,
#endif
#ifdef SIGPWR
        SIGPWR,
#endif
    };
    for (int number : classic)
        visit(number);
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number)
        visit(number);
}

// Whether signals of this kind are raised by the processor for a faulting
// instruction.
bool processor_fault_kind(int number);

// ---- a guest's signal actions ----------------------------------------------------
//
// A handler goes only where the signal's action is still the default (what
// the program handles or ignores stays the program's), and what it replaced
// comes back when it is done, unless the program has put an action of its
// own in place since.

bool signal_action_default(const struct sigaction& action);
// Puts `action` in place for signal `number` where the action there, kept
// in `previous`, is the default: true; else leaves that one, false.
bool signal_take_over(int number, const struct sigaction& action, struct sigaction& previous);
// Puts `previous` back as the action of signal `number` where the action
// in place is still `own`; else the program's own stays.
void signal_give_back(int number, const struct sigaction& previous, const struct sigaction& own);

// ---- holding ------------------------------------------------------------------
//
// From ending_hold to ending_release every ending signal but the processor
// faults waits; a processor fault sent by kill in that time waits too while
// the handler is in place (the session's, or the files' own).  The signals
// that waited are taken at the release, and end the process there.  For the
// few calls that must not be torn apart; never around a call that can wait
// on someone else.  Not nested.
void ending_hold();
void ending_release();

// ---- the handler ----------------------------------------------------------------

// Who needs the handler: the terminal session while it draws, the files
// while they have something to undo.  It goes only where the action is
// still the default when it is first needed (a signal the program handles
// or ignores stays the program's), and the action it replaced comes back
// when the last client is done.  Counted: each catch is ended by one
// uncatch of the same client.
enum class ending_client : unsigned char { session, files };
void ending_catch(ending_client client);
void ending_uncatch(ending_client client);

// What the handler does before the process ends, in this order; both are
// safe in a signal handler.
void files_remove_temporaries_now();  // files.cpp: every named temporary of a file still open
void term_restore_now();              // terminal_session.cpp: the terminal as it was
