// SIGINT and SIGTERM as a request to stop. The program catches both once, at its start, and its
// runs ask stop_signal() at every step: a run that is asked to stop ends at the next step with
// the writes it handed over made lasting, says that it was interrupted and where, and the
// program ends with status 128 + the signal (the shell's convention). A second signal, while
// the first one's stop is under way, ends the program at once, the system's way.
#pragma once

#include <string>

namespace heartfill {

// Installs the handlers. Called before SDL starts: SDL leaves a handler that is already set
// alone, where it would otherwise turn the signal into a quit event (and a run ended by it
// would look like one that ended normally).
void catch_stop_signals();

// The signal that asked the program to stop (SIGINT or SIGTERM), or 0 when none has come.
int stop_signal();

// "SIGINT", "SIGTERM", or "signal N".
std::string signal_name(int signal);

// The exit status of a run the signal stopped: 128 + the signal.
inline int interrupted_status(int signal) {
  return 128 + signal;
}

}  // namespace heartfill
