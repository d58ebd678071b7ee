#include "PayLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>

namespace payrun::app {
namespace {

using InitProc = void (*)(std::intptr_t, std::intptr_t);
using PayFormProc = void (*)(std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                             std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                             std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                             std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                             std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t);
using LastErrorProc = const char* (*)();

std::intptr_t Text(const std::string& s) { return reinterpret_cast<std::intptr_t>(s.c_str()); }

}  // namespace

std::string CheckPayCall(const TPayCall& o) {
  if (o.Year < 1000 || o.Year > 9999) return "--year " + std::to_string(o.Year) + ": the pay year has four digits";
  if (o.Month < 1 || o.Month > 12) return "--month " + std::to_string(o.Month) + ": the pay month is 1 to 12";
  static const char* const modes[] = {"TRANSFER", "NONCLEAR", "NONCLEAR2", "CUST", "WITHHELD"};
  if (std::find(std::begin(modes), std::end(modes), o.Mode) == std::end(modes))
    return "--mode " + o.Mode + ": not a run mode; use TRANSFER, NONCLEAR, NONCLEAR2, CUST or WITHHELD";
  const int period = o.Year * 100 + o.Month;
  if (o.Period != 0 && o.Period != period)
    return "--period " + std::to_string(o.Period) + " is not the month of --year " + std::to_string(o.Year) +
           " --month " + std::to_string(o.Month) + " (" + std::to_string(period) + ")";
  if (o.Printer < -32768 || o.Printer > 32767)
    return "--printer " + std::to_string(o.Printer) + ": not a printer number";
  return "";
}

std::string DefaultPayLibrary() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "./libpayrun.so";
  std::string path(buf, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/') + 1) + "libpayrun.so";
}

TPayLibrary::TPayLibrary(const std::string& path) {
  FHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (FHandle == nullptr) throw ELibraryError("cannot load the pay-run library " + path + ": " + dlerror());
  FInit = dlsym(FHandle, "DLLInitProc");
  FPayForm = dlsym(FHandle, "DLLFmPayForm");
  FLastError = dlsym(FHandle, "DLLLastError");
  if (!FInit || !FPayForm || !FLastError) {
    dlclose(FHandle);
    FHandle = nullptr;
    throw ELibraryError(path + " does not export DLLInitProc, DLLFmPayForm and DLLLastError");
  }
}

TPayLibrary::~TPayLibrary() {
  if (FHandle) dlclose(FHandle);
}

std::string TPayLibrary::Call(const TPayCall& o) {
  auto init = reinterpret_cast<InitProc>(FInit);
  auto payForm = reinterpret_cast<PayFormProc>(FPayForm);
  auto lastError = reinterpret_cast<LastErrorProc>(FLastError);
  // The library reads the toolkit backend from the environment: the block has
  // no slot for it.
  if (!o.Ui.empty()) setenv("PAYRUN_UI", o.Ui.c_str(), 1);
  const int period = o.Period != 0 ? o.Period : o.Year * 100 + o.Month;
  static const std::string empty;
  init(0, 0);
  payForm(/*1 HostWindow*/ 0, /*2 PrinterIndex*/ o.Printer, /*3*/ 0, /*4*/ Text(empty), /*5*/ Text(empty),
          /*6*/ Text(o.Filter1), /*7*/ Text(o.Filter2), /*8*/ Text(o.FilterKind), /*9*/ Text(empty), /*10*/ 0,
          /*11*/ Text(o.User), /*12*/ o.Year, /*13*/ o.Month, /*14*/ 0, /*15*/ Text(o.Mode),
          /*16*/ Text(o.Operation), /*17*/ Text(o.Switches), /*18*/ period, /*19*/ o.Cycle,
          /*20*/ Text(o.Customer), /*21*/ Text(empty), /*22*/ Text(empty), /*23*/ Text(empty),
          /*24 ConnectPath*/ Text(o.Connect));
  const char* error = lastError();
  return error ? error : "";
}

}  // namespace payrun::app
