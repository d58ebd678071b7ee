// Tab sheet events, free-text drop-downs, editable grid cells with an entry
// pattern, and how the console draws control characters.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ConsoleToolkit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/Form.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/PreviewDocument.h"
#include "platform/ui/ScriptFile.h"
#include "platform/ui/TabSheet.h"
#include "platform/ui/ToolkitScope.h"

using namespace payrun::platform::ui;
using payrun::platform::rtl::EInvalidOperation;

namespace {

class TTabsForm : public TForm {
 public:
  TTabsForm() : TForm("FormTabs") {
    Pages = &Add<TPageControl>("PageControl1");
    for (const char* name : {"TabSheet1", "TabSheet2", "TabSheet3"}) {
      TTabSheet* sheet = &Add<TTabSheet>(name, Pages);
      sheet->SetCaption(name);
      sheet->OnShow = [this, name] { Events.push_back(std::string("show ") + name); };
      sheet->OnExit = [this, name] { Events.push_back(std::string("exit ") + name); };
      Sheets.push_back(sheet);
    }
  }
  TPageControl* Pages;
  std::vector<TTabSheet*> Sheets;
  std::vector<std::string> Events;
};

// Rows of a map, the "Percentage" cells editable.
class TMapSource : public TGridSource {
 public:
  std::vector<std::map<std::string, std::string>> Rows;
  int Current = -1;
  int RowCount() override { return static_cast<int>(Rows.size()); }
  std::string CellText(int row, const std::string& field) override { return Rows.at(row)[field]; }
  int CurrentRow() override { return Current; }
  void MoveTo(int row) override { Current = row; }
  bool CanEditCell(int row, const std::string& field) override { return field == "DAY"; }
  void SetCellText(int row, const std::string& field, const std::string& text) override { Rows.at(row)[field] = text; }
};

}  // namespace

TEST(TabSheetEvents, LeavingAndShowingRunInOrderAndNotForTheSamePage) {
  auto form = CreateForm<TTabsForm>();
  form->Pages->SelectPage(2);
  form->Pages->SetActivePageIndex(1);
  form->Pages->SetActivePageIndex(1);
  EXPECT_EQ(form->Events,
            (std::vector<std::string>{"exit TabSheet1", "show TabSheet3", "exit TabSheet3", "show TabSheet2"}));
}

TEST(FreeTextCombo, TakesTypedTextAndStillSelectsItsItems) {
  TForm form("F");
  TComboBox& plain = form.Add<TComboBox>("plain");
  plain.Items().Assign({"Salary\tSAL", "Bonus\tBON"});
  EXPECT_THROW(plain.UserInput("XYZ"), EInvalidOperation);

  TComboBox& box = form.Add<TComboBox>("cbo");
  box.Items().Assign({"Salary\tSAL", "Bonus\tBON", "Two\t2"});
  box.SetFreeText(true);
  int changes = 0;
  box.OnChange = [&] { ++changes; };
  box.UserInput("XYZ");
  EXPECT_EQ(box.ItemIndex(), -1);
  EXPECT_EQ(box.Value(), "XYZ");
  EXPECT_EQ(box.Text(), "XYZ");
  box.UserInput("bon");  // an item's value, any case
  EXPECT_EQ(box.ItemIndex(), 1);
  EXPECT_EQ(box.Value(), "BON");
  box.UserInput("2");  // a value before an item number
  EXPECT_EQ(box.Value(), "2");
  box.UserInput("9");  // no such item: typed text
  EXPECT_EQ(box.Value(), "9");
  EXPECT_EQ(changes, 4);
  box.SetText("SAL");
  EXPECT_EQ(box.ItemIndex(), 0);
  box.SetText("");
  EXPECT_EQ(box.Value(), "");
}

TEST(NumberPattern, ThreeDigitsAndTwoDecimals) {
  struct TCase {
    const char* Text;
    bool Fits;
  };
  for (const TCase& c : std::vector<TCase>{{"10.00", true},
                                           {"100", true},
                                           {"999.99", true},
                                           {"0.5", true},
                                           {" 12.5 ", true},
                                           {"1000", false},
                                           {"1.234", false},
                                           {"-1", false},
                                           {"+1", false},
                                           {"1.2.3", false},
                                           {"abc", false},
                                           {"", true},
                                           {"1e2", false}})
    EXPECT_EQ(FitsNumberPattern("999.99", c.Text), c.Fits) << c.Text;
  EXPECT_FALSE(FitsNumberPattern("900", ""));
  EXPECT_FALSE(FitsNumberPattern("9.00", "1.5"));
  EXPECT_FALSE(FitsNumberPattern("999", "1.5"));
}

TEST(GridEditing, ACellTakesATypedValueThatFitsItsColumn) {
  TForm form("F");
  TDBGrid& grid = form.Add<TDBGrid>("DBGrid1");
  auto source = std::make_unique<TMapSource>();
  TMapSource* rows = source.get();
  rows->Rows = {{{"CODE", "G1"}, {"DAY", "10.00"}}, {{"CODE", "G2"}, {"DAY", "5.00"}}};
  grid.SetSource(std::move(source));
  grid.AddColumn("CODE", "Code");
  grid.AddColumn("DAY", "Percentage");
  grid.Column(1).Pattern = "999.99";
  int edited = -1;
  grid.OnCellEdited = [&](int row, int column) { edited = row * 10 + column; };

  grid.UserInput("2, 2, 12.50");
  EXPECT_EQ(rows->Rows[1]["DAY"], "12.50");
  EXPECT_EQ(grid.CurrentRow(), 1);
  EXPECT_EQ(edited, 11);
  EXPECT_THROW(grid.UserInput("1,x,5"), EInvalidOperation);
  EXPECT_THROW(grid.UserInput("1,2"), EInvalidOperation);
  EXPECT_THROW(grid.UserInput("3,2,5"), EInvalidOperation);  // no third row
  EXPECT_THROW(grid.EditCell(0, 1, "-5"), EInvalidOperation);
  EXPECT_THROW(grid.EditCell(0, 1, "1000"), EInvalidOperation);
  EXPECT_THROW(grid.EditCell(0, 0, "G9"), EInvalidOperation);  // the source refuses the code
  grid.Column(1).ReadOnly = true;
  EXPECT_THROW(grid.EditCell(0, 1, "1"), EInvalidOperation);
  EXPECT_EQ(rows->Rows[0]["DAY"], "10.00");
}

TEST(ConsoleDrawing, ControlCharactersInFieldsAreShownVisibly) {
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  TConsoleOptions options;
  options.In = &in;
  options.Out = &out;
  options.Err = &err;
  TConsoleToolkit kit(options);
  TToolkitScope scope(kit);
  TForm form("F");
  TEdit& edit = form.Add<TEdit>("Edit1");
  edit.SetText("A\tB\x1b[2JC\x7f");
  form.ShowModal();
  EXPECT_NE(out.str().find("A^IB^[[2JC^?"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find('\x1b'), std::string::npos);
}

namespace {
class TTwoPageDocument : public TPreviewDocument {
 public:
  std::string Title() const override { return "Deduction Report"; }
  int PageCount() const override { return 2; }
  std::string PageText(int page) const override { return "line of page " + std::to_string(page + 1) + "\nend\n"; }
};
}  // namespace

TEST(TestingRecord, PreviewsAreRecordedWithTheirPages) {
  TTestingToolkit kit;
  kit.PreviewReport(TTwoPageDocument());
  std::ostringstream record;
  WriteTestingRecord(kit, record);
  EXPECT_EQ(record.str(),
            "preview Deduction Report\n"
            "page 1 line of page 1\\nend\\n\n"
            "page 2 line of page 2\\nend\\n\n");
}
