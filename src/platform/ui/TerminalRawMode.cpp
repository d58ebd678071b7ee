#include "platform/ui/TerminalRawMode.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>

namespace payrun::platform::ui {

TTerminalRawMode::TTerminalRawMode(int fd) : FFd(fd) {
  if (fd < 0 || !isatty(fd)) return;
  // A background process must not touch the terminal of the foreground one
  // (and would be stopped for trying). -1 means it is not our controlling
  // terminal at all, where no such rule applies.
  pid_t foreground = tcgetpgrp(fd);
  if (foreground != -1 && foreground != getpgrp()) return;

  sigset_t held;
  sigemptyset(&held);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) sigaddset(&held, signal);
  pthread_sigmask(SIG_BLOCK, &held, &FSavedMask);

  if (tcgetattr(fd, &FSaved) != 0) {
    pthread_sigmask(SIG_SETMASK, &FSavedMask, nullptr);
    return;
  }
  termios raw = FSaved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &raw) != 0) {
    pthread_sigmask(SIG_SETMASK, &FSavedMask, nullptr);
    return;
  }
  FActive = true;
}

TTerminalRawMode::~TTerminalRawMode() {
  if (!FActive) return;
  while (tcsetattr(FFd, TCSANOW, &FSaved) != 0 && errno == EINTR) {
  }
  // Signals that came meanwhile are delivered now, with the terminal as it was.
  pthread_sigmask(SIG_SETMASK, &FSavedMask, nullptr);
}

std::string TTerminalRawMode::ReadAvailable() {
  std::string bytes;
  if (!FActive) return bytes;
  char buffer[256];
  for (;;) {
    ssize_t n = read(FFd, buffer, sizeof buffer);
    if (n > 0) {
      bytes.append(buffer, static_cast<size_t>(n));
      if (bytes.size() > 4096) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  return bytes;
}

}  // namespace payrun::platform::ui
