#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "SampleForm.h"
#include "platform/ui/ConsoleToolkit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TerminalRawMode.h"
#include "platform/ui/ToolkitScope.h"

using namespace payrun::platform::ui;
using payrun::platform::ui::testing::TSampleForm;

namespace {

// A pseudo-terminal standing in for the person's terminal: the test types
// into the master side, the toolkit polls the slave side.
class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&Master, &Slave, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(tcgetattr(Slave, &Original), 0);
    ASSERT_TRUE(Original.c_lflag & ICANON);
    ASSERT_TRUE(Original.c_lflag & ECHO);
  }
  void TearDown() override {
    close(Master);
    close(Slave);
  }
  void Type(const std::string& bytes) { ASSERT_EQ(write(Master, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  bool RestoredAsBefore() const {
    termios now{};
    return tcgetattr(Slave, &now) == 0 && now.c_lflag == Original.c_lflag && now.c_cc[VMIN] == Original.c_cc[VMIN] &&
           now.c_cc[VTIME] == Original.c_cc[VTIME];
  }

  int Master = -1;
  int Slave = -1;
  termios Original{};
};

// The pseudo-terminal hands typed bytes over a moment later; poll until the
// keys came through or two seconds went by.
template <class Condition>
void PumpUntil(Condition done) {
  for (int i = 0; i < 200 && !done(); ++i) {
    ProcessMessages();
    if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

TEST_F(TerminalTest, EscTypedDuringARunReachesTheActiveWindowAndTheTerminalIsRestored) {
  std::istringstream in;
  std::ostringstream out, err;
  TConsoleOptions options;
  options.In = &in;
  options.Out = &out;
  options.Err = &err;
  options.InIsTerminal = true;
  options.InFd = Slave;
  TConsoleToolkit kit(options);
  TToolkitScope scope(kit);

  TSampleForm progress;
  int escapes = 0;
  progress.OnKeyDown = [&](int& key) {
    if (key == KeyEscape) ++escapes;
    key = 0;
    EXPECT_TRUE(RestoredAsBefore()) << "the handler runs with the terminal back to normal";
  };
  progress.Show();

  // A cursor key is no Esc; the lone Esc after it is.
  Type("\x1b[A\x1b");
  PumpUntil([&] { return escapes > 0; });
  for (int i = 0; i < 3; ++i) ProcessMessages();
  EXPECT_EQ(escapes, 1);
  EXPECT_TRUE(RestoredAsBefore());
  EXPECT_TRUE(progress.Visible()) << "the handler took the key, the cancel button was not pressed";
}

TEST_F(TerminalTest, RawModeEndsWithItsScopeAlsoWhenAnExceptionPasses) {
  try {
    TTerminalRawMode raw(Slave);
    ASSERT_TRUE(raw.Active());
    termios now{};
    tcgetattr(Slave, &now);
    EXPECT_FALSE(now.c_lflag & ICANON);
    EXPECT_FALSE(now.c_lflag & ECHO);
    throw std::runtime_error("failed while polling");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(RestoredAsBefore());

  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  TTerminalRawMode notATerminal(pipeFds[0]);
  EXPECT_FALSE(notATerminal.Active());
  EXPECT_EQ(notATerminal.ReadAvailable(), "");
  close(pipeFds[0]);
  close(pipeFds[1]);
}

TEST_F(TerminalTest, TerminationSignalTakesEffectOnlyAfterTheTerminalIsRestored) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    {
      TTerminalRawMode raw(Slave);
      termios now{};
      tcgetattr(Slave, &now);
      if (!raw.Active() || (now.c_lflag & ICANON)) _exit(3);
      raise(SIGTERM);  // held back while the terminal is raw
      tcgetattr(Slave, &now);
      if (now.c_lflag & ICANON) _exit(4);
    }
    _exit(5);  // not reached: the signal ends the process once restored
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_TRUE(RestoredAsBefore());
}
