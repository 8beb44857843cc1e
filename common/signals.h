// Signals: every signal disposition the programs set, and what each caught signal does.
//
// SIGPIPE and SIGXFSZ are ignored, so that a write to a reader that has gone, or past the
// file-size limit, fails and is reported like any other refused write. SIGINT, the keyboard
// break, calls the routine given to CatchSignals. Once there are settings outside the process to
// give back (a terminal's), SIGTERM, SIGHUP and SIGQUIT give them back and then end the process
// as they would have; SIGTSTP gives them back and stops the process, and SIGCONT takes them
// again.
//
// The routines run inside a signal handler: they may use async-signal-safe calls only.
#pragma once

#include <pthread.h>

using SignalRoutine = void (*)();

// Ignores SIGPIPE and SIGXFSZ and makes on_break the keyboard break.
void CatchSignals(SignalRoutine on_break);

// From now on the signals that end or stop the process call give_back first, and SIGCONT calls
// take_again.
void CatchLeaving(SignalRoutine give_back, SignalRoutine take_again);

// Blocks every signal that can be blocked, so that the end of the run goes through undisturbed.
void BlockSignals();

// Starts routine(argument) on a thread of its own that takes no signal, so that every signal lands
// on the threads the program started with; false when no thread could be started.
bool StartQuietThread(pthread_t& thread, void* (*routine)(void*), void* argument = nullptr);
