#pragma once

// What the pay-run library prints while it runs (windows of the console
// toolkit, messages) goes to standard error while a TLibraryOutputToStderr
// lives, so that a command's standard output holds only its own result.

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace payrun::app {

class TLibraryOutputToStderr {
 public:
  TLibraryOutputToStderr() {
    std::cout.flush();
    std::fflush(stdout);
    FSaved = dup(STDOUT_FILENO);
    if (FSaved >= 0) dup2(STDERR_FILENO, STDOUT_FILENO);
  }
  ~TLibraryOutputToStderr() {
    std::cout.flush();
    std::fflush(stdout);
    if (FSaved >= 0) {
      dup2(FSaved, STDOUT_FILENO);
      close(FSaved);
    }
  }
  TLibraryOutputToStderr(const TLibraryOutputToStderr&) = delete;
  TLibraryOutputToStderr& operator=(const TLibraryOutputToStderr&) = delete;

 private:
  int FSaved = -1;
};

}  // namespace payrun::app
