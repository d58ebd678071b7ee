#pragma once

// The pay-run library loaded with dlopen and called as the payroll suite's
// host calls it: DLLInitProc, then DLLFmPayForm with the 24-argument run
// parameter block, then DLLLastError.

#include <string>

namespace payrun::app {

struct TPayCall {
  std::string Connect;
  std::string User;
  int Year = 0;
  int Month = 0;
  int Period = 0;  // YYYYMM; 0: the year and month
  std::string Mode;
  std::string Operation;
  std::string Switches;
  int Cycle = 0;
  std::string Customer;
  std::string Filter1;
  std::string Filter2;
  std::string FilterKind;
  int Printer = -1;
  // The toolkit backend, handed to the library through PAYRUN_UI; empty
  // leaves PAYRUN_UI as the environment has it (the library's default: console).
  std::string Ui = "console";
};

// What the library would take in a way the caller did not mean (the low
// 16 bits of a month, a mode that opens nothing, a period of another month),
// with the option named. Empty when all is well.
std::string CheckPayCall(const TPayCall& call);

// "libpayrun.so" in the folder of the running program.
std::string DefaultPayLibrary();

class TPayLibrary {
 public:
  // Loads the library; ELibraryError when it cannot be loaded or lacks an entry point.
  explicit TPayLibrary(const std::string& path);
  ~TPayLibrary();
  TPayLibrary(const TPayLibrary&) = delete;
  TPayLibrary& operator=(const TPayLibrary&) = delete;

  // One call of DLLInitProc and DLLFmPayForm; the library's last error, or
  // empty.
  std::string Call(const TPayCall& call);

 private:
  void* FHandle = nullptr;
  void* FInit = nullptr;
  void* FPayForm = nullptr;
  void* FLastError = nullptr;
};

class ELibraryError : public std::exception {
 public:
  explicit ELibraryError(std::string message) : FMessage(std::move(message)) {}
  const char* what() const noexcept override { return FMessage.c_str(); }

 private:
  std::string FMessage;
};

}  // namespace payrun::app
