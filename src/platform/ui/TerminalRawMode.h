#pragma once

#include <signal.h>
#include <termios.h>

#include <string>

namespace payrun::platform::ui {

// Switches a terminal to reading single keys without echo, with reads that
// return at once, for the life of the object, and puts the saved mode back
// when it ends - also when an exception passes. The interrupting signals
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP) are held back meanwhile and
// take effect only once the terminal is restored, so Ctrl-C or a kill never
// leaves the person's terminal without echo.
//
// Nothing is changed (Active() is false) when the descriptor is not a
// terminal or when the process runs in the background of that terminal.
class TTerminalRawMode {
 public:
  explicit TTerminalRawMode(int fd);
  TTerminalRawMode(const TTerminalRawMode&) = delete;
  TTerminalRawMode& operator=(const TTerminalRawMode&) = delete;
  ~TTerminalRawMode();

  bool Active() const { return FActive; }
  // The bytes waiting on the terminal, read without blocking; empty when
  // none wait or the mode is not active.
  std::string ReadAvailable();

 private:
  int FFd;
  bool FActive = false;
  termios FSaved{};
  sigset_t FSavedMask{};
};

}  // namespace payrun::platform::ui
