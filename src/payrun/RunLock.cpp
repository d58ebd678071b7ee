#include "payrun/RunLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"

namespace payrun::front {

TRunLock::TRunLock(const std::string& databaseFile, int waitMilliseconds) {
  const std::string path = LockFileFor(databaseFile);
  FHandle = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (FHandle < 0)
    throw platform::rtl::EPayrunError("Cannot open the run lock " + path + " of the company database " +
                                      databaseFile + ": " + std::strerror(errno));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
  while (::flock(FHandle, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) {
      const int error = errno;
      ::close(FHandle);
      throw platform::rtl::EPayrunError("Cannot lock the company database " + databaseFile + " for the pay run: " +
                                        std::strerror(error));
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::close(FHandle);
      throw platform::rtl::EPayrunError("Another pay run is working on the company database " + databaseFile +
                                        " (waited " + platform::rtl::FloatToStr(waitMilliseconds / 1000.0) +
                                        " s). Run again when it has finished.");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

TRunLock::~TRunLock() {
  if (FHandle >= 0) ::close(FHandle);  // closing releases the lock
}

}  // namespace payrun::front
