// The exported entry points of libpayrun.so: the only symbols the library
// shows. Nothing escapes them: an error ends the call, is shown to the
// person and kept for DLLLastError().

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "host/CallStatus.h"
#include "host/entry/PayFormCall.h"
#include "host/RunParameters.h"
#include "host/SettingsFile.h"
#include "host/entry/UiSelection.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Toolkit.h"

#define PAYRUN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using payrun::host::ReportCallError;

std::string& LastError() {
  static std::string error;
  return error;
}

// The library's own application window, remembered at load and put back at unload.
std::intptr_t LibraryWindow = 0;
std::intptr_t HostIcon = 0;

__attribute__((constructor)) void OnLoad() { LibraryWindow = payrun::host::ApplicationWindow(); }
__attribute__((destructor)) void OnUnload() { payrun::host::ApplicationWindow() = LibraryWindow; }

void ShowError(const std::string& message) {
  try {
    payrun::platform::ui::Toolkit().MessageBox(message, "", payrun::platform::ui::TMsgKind::Error,
                                               payrun::platform::ui::TMsgButtons::Ok);
  } catch (...) {
    // The message is still kept for the host.
  }
}

}  // namespace

// The host hands over its application object so that the library's windows
// carry its icon. Windows here are drawn by the toolkit, which has no icon
// of its own; the handle is kept for a toolkit that shows one.
PAYRUN_EXPORT void DLLInitProc(std::intptr_t application, std::intptr_t /*unused*/) { HostIcon = application; }

PAYRUN_EXPORT void DLLFmPayForm(std::intptr_t a1, std::intptr_t a2, std::intptr_t a3, std::intptr_t a4,
                                std::intptr_t a5, std::intptr_t a6, std::intptr_t a7, std::intptr_t a8,
                                std::intptr_t a9, std::intptr_t a10, std::intptr_t a11, std::intptr_t a12,
                                std::intptr_t a13, std::intptr_t a14, std::intptr_t a15, std::intptr_t a16,
                                std::intptr_t a17, std::intptr_t a18, std::intptr_t a19, std::intptr_t a20,
                                std::intptr_t a21, std::intptr_t a22, std::intptr_t a23, std::intptr_t a24) {
  payrun::host::ResetCallError();
  LastError().clear();
  try {
    const std::intptr_t block[23] = {a1,  a2,  a3,  a4,  a5,  a6,  a7,  a8,  a9,  a10, a11, a12,
                                     a13, a14, a15, a16, a17, a18, a19, a20, a21, a22, a23};
    payrun::host::TUiSelection ui = payrun::host::SelectToolkitFromEnvironment();
    try {
      payrun::host::RunPayFormCall(payrun::host::TParamBlock::FromArguments(block),
                                   payrun::host::ArgumentText(a24), payrun::host::DefaultSettingsPath());
    } catch (const std::exception& e) {
      ReportCallError(e.what());
      ShowError(e.what());
    }
    ui.Finish();
  } catch (const std::exception& e) {
    ReportCallError(e.what());
  } catch (...) {
    ReportCallError("Unexpected failure in the pay-run library.");
  }
  LastError() = payrun::host::CallError();
}

PAYRUN_EXPORT const char* DLLLastError() { return LastError().c_str(); }
