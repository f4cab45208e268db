#include "app/stop_signals.hpp"

#include <signal.h>

#include <csignal>

namespace heartfill {

namespace {

// The one object a signal handler writes, and so the one mutable object of the program that
// lives outside the app's state: a handler is given nothing but the signal's number, so what
// it has to tell the program can only go through an object of static storage, and a
// `volatile std::sig_atomic_t` is the one kind of object it may write without races
// (async-signal-safe). The handler does nothing else; the runs read it once a step.
volatile std::sig_atomic_t received = 0;

extern "C" void on_stop_signal(int signal) {
  if (received == 0) received = signal;
}

}  // namespace

void catch_stop_signals() {
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  // SA_RESETHAND: the handler is used once; the second signal takes the default action.
  // SA_RESTART: a read or write under way when the signal comes goes on rather than failing.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  for (int signal : {SIGINT, SIGTERM}) ::sigaction(signal, &action, nullptr);
}

int stop_signal() {
  return received;
}

std::string signal_name(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "signal " + std::to_string(signal);
  }
}

}  // namespace heartfill
