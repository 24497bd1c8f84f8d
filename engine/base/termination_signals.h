// Termination hooks: last work that has to happen even when the process is ended by one of the
// signals with which a desktop session, a terminal or a service manager closes a program:
// SIGTERM, SIGINT and SIGHUP.
//
// The first hook installs a handler for each of those signals whose current action would end the
// process: the default action, or a handler that resets itself on delivery (SA_RESETHAND, such as
// the script runtime's own, which restores the terminal and raises the signal again). A signal
// that is ignored, or whose handler keeps the process running (a script listening for it), is
// left alone: the process does not end by it, and its ordinary exit does the ordinary clean-up.
// Whoever installs a handler later replaces this one; the process then ends without the hooks.
//
// On delivery the handler runs every hook once, puts the signal's earlier action back and raises
// the signal again, so that the process ends as it would have without the hooks: its parent sees
// it killed by that signal, and an earlier self-resetting handler still runs.
//
// Hooks run inside the signal handler, on whichever thread took the signal, while the other
// threads go on: a hook makes async-signal-safe calls only (no allocation, no lock, no logging, no
// standard I/O) and reads only what was set before it was added.
//
// Threading: AddTerminationSignalHook() on any thread. Hooks are never removed.
#ifndef ENGINE_BASE_TERMINATION_SIGNALS_H_
#define ENGINE_BASE_TERMINATION_SIGNALS_H_

namespace base {

using TerminationSignalHook = void (*)();

inline constexpr int kMaxTerminationSignalHooks = 8;

// Adds `hook` and installs the handlers if this is the first. False when the table is full.
bool AddTerminationSignalHook(TerminationSignalHook hook);

}  // namespace base

#endif  // ENGINE_BASE_TERMINATION_SIGNALS_H_
