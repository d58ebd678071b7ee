#include <gtest/gtest.h>

#include "host/Printers.h"
#include "platform/ui/TestingToolkit.h"
#include "platform/ui/ToolkitScope.h"

using namespace payrun::host;
using namespace payrun::platform::ui;

TEST(SelectPrinter, ChoosesByIndexOrTheDefaultWithItsPaper) {
  TTestingToolkit toolkit;
  toolkit.SetPrinters(TPrinterList({{"office", false, "na_letter_8.5x11in"},
                                    {"finance", true, "iso_a4_210x297mm"},
                                    {"labels", false, ""}}));
  TToolkitScope scope(toolkit);
  struct Case {
    int index;
    const char* name;
    const char* paper;
  } cases[] = {
      {0, "office", "Letter"}, {1, "finance", "A4"},  {2, "labels", "Letter"},
      {-1, "Default", "A4"},   {3, "Default", "A4"},  // past the list: the default printer
  };
  for (const Case& c : cases) {
    TPrinterChoice choice = SelectPrinter(c.index);
    EXPECT_EQ(choice.Name, c.name) << c.index;
    EXPECT_EQ(choice.Paper, c.paper) << c.index;
    EXPECT_EQ(CurrentPrinter().Name, c.name);
  }
  toolkit.SetPrinters(TPrinterList());
  EXPECT_EQ(SelectPrinter(-1).Paper, "Letter");  // no printer set up at all
}
