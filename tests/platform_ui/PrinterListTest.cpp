#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "platform/ui/ConsoleToolkit.h"
#include "platform/ui/PrinterList.h"

using namespace payrun::platform::ui;

TEST(PrinterList, EmptyWhenTheCupsLibraryCannotBeLoaded) {
  EXPECT_EQ(TPrinterList::FromCups("libcups-not-installed.so.2").Count(), 0);
  EXPECT_EQ(TPrinterList::FromCups("libm.so.6").Count(), 0) << "a library without the CUPS calls";

  std::istringstream in;
  std::ostringstream out, err;
  TConsoleOptions options;
  options.In = &in;
  options.Out = &out;
  options.Err = &err;
  options.CupsLibrary = "libcups-not-installed.so.2";
  TConsoleToolkit kit(options);
  EXPECT_TRUE(kit.Printers().empty());
  EXPECT_EQ(kit.DefaultPrinter(), "");
}

TEST(PrinterList, ListsCupsDestinationsWithTheDefaultAndFreesThem) {
  TPrinterList printers = TPrinterList::FromCups(PAYRUN_FAKE_CUPS);
  EXPECT_EQ(printers.Names(), (std::vector<std::string>{"Office", "Laser", "Laser/draft"}));
  EXPECT_EQ(printers.DefaultName(), "Laser");
  ASSERT_NE(printers.At(1), nullptr);
  EXPECT_EQ(printers.At(1)->Media, "iso_a4_210x297mm");
  EXPECT_EQ(printers.At(3), nullptr);
  EXPECT_EQ(printers.At(-1), nullptr);

  void* library = dlopen(PAYRUN_FAKE_CUPS, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(*static_cast<int*>(dlsym(library, "fake_cups_freed")), 1);
  dlclose(library);
}

TEST(PrinterList, TheInstalledCupsLibraryAnswersWithAConsistentList) {
  if (dlopen("libcups.so.2", RTLD_NOW | RTLD_NOLOAD) == nullptr && dlopen("libcups.so.2", RTLD_LAZY) == nullptr)
    GTEST_SKIP() << "libcups.so.2 is not installed";
  TPrinterList printers = TPrinterList::FromCups();
  std::string byDefault = printers.DefaultName();
  if (!byDefault.empty()) {
    std::vector<std::string> names = printers.Names();
    EXPECT_NE(std::find(names.begin(), names.end(), byDefault), names.end());
  }
}
