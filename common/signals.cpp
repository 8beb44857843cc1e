#include "signals.h"

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace {
SignalRoutine break_routine = nullptr;
SignalRoutine give_back_routine = nullptr;
SignalRoutine take_again_routine = nullptr;

// The handler's routines must leave errno as they found it for the code they interrupt.
void Call(SignalRoutine routine) {
    const int saved = errno;
    if (routine != nullptr) routine();
    errno = saved;
}

void Catch(int signal, void (*handler)(int), const sigset_t& blocked) {
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_mask = blocked;
    // A break that waits for output to be handed on lets the interrupted read or write go on.
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

void Catch(int signal, void (*handler)(int)) {
    sigset_t all;
    sigfillset(&all);
    Catch(signal, handler, all);
}

void OnBreak(int) {
    Call(break_routine);
}

// Gives the settings back, then lets the signal do what it would have done: end the process or
// stop it. A stopped process goes on here once continued.
void OnLeaving(int signal) {
    Call(give_back_routine);
    Catch(signal, SIG_DFL);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal);
    raise(signal);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    // Continued after a stop.
    Catch(signal, OnLeaving);
}

void OnContinue(int) {
    Call(take_again_routine);
}
} // namespace

void CatchSignals(SignalRoutine on_break) {
    Catch(SIGPIPE, SIG_IGN);
    Catch(SIGXFSZ, SIG_IGN);
    break_routine = on_break;
    Catch(SIGINT, OnBreak);
}

void CatchLeaving(SignalRoutine give_back, SignalRoutine take_again) {
    give_back_routine = give_back;
    take_again_routine = take_again;
    for (const int signal : {SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) Catch(signal, OnLeaving);
    // Taking the settings again in the background stops the process (SIGTTOU) until it is in
    // the foreground, rather than changing the terminal under the shell.
    sigset_t all_but_ttou;
    sigfillset(&all_but_ttou);
    sigdelset(&all_but_ttou, SIGTTOU);
    Catch(SIGCONT, OnContinue, all_but_ttou);
}

void BlockSignals() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, nullptr);
}

bool StartQuietThread(pthread_t& thread, void* (*routine)(void*), void* argument) {
    // The new thread inherits the mask in force while it is created.
    sigset_t all, kept;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &kept);
    const bool started = pthread_create(&thread, nullptr, routine, argument) == 0;
    pthread_sigmask(SIG_SETMASK, &kept, nullptr);
    return started;
}
