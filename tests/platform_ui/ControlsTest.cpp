/*
 * Checks the platform controls on their own, without a toolkit: accelerator letters in captions,
 * combo box items and selection, progress bar limits, string lists, naming and lookup of form
 * controls, container visibility and enablement, page controls, data grids over a TGridSource,
 * check boxes and edits. A recurring rule is that setters called from code fire no events, while
 * UserInput, Select and Press act for a person and do. Input a control refuses throws
 * EInvalidOperation and leaves its state as it was.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/Strings.h"
#include "platform/ui/TabSheet.h"

using namespace payrun::platform::ui;
using payrun::platform::rtl::EInvalidOperation;

// "&" marks the next letter, returned in upper case; "&&" is a literal ampersand; a trailing "&"
// marks nothing and is dropped; 0 means no letter. "Save && &go" gives G and shows "Save & go".
TEST(Accelerators, MarkedLetterAndShownCaption) {
  struct Case {
    const char* caption;
    char letter;
    const char* shown;
  } cases[] = {
      {"&Process", 'P', "Process"},      {"E&xit", 'X', "Exit"},       {"&&Save", 0, "&Save"}, {"Close", 0, "Close"},
      {"Save && &go", 'G', "Save & go"}, {"Trailing&", 0, "Trailing"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AcceleratorOf(c.caption), c.letter) << c.caption;
    EXPECT_EQ(StripAccelerator(c.caption), c.shown) << c.caption;
  }
}

// The text before the first tab is shown and the rest is the value, so "A\tB\tC" shows "A" with
// value "B\tC"; an item without a tab is both.
TEST(ComboBox, TabSeparatesDisplayTextFromValue) {
  struct Case {
    const char* item;
    const char* text;
    const char* value;
  } cases[] = {
      {"Mid Month\tM", "Mid Month", "M"},
      {"Week1", "Week1", "Week1"},
      {"A\tB\tC", "A", "B\tC"},
      {"\tX", "", "X"},
  };
  for (const Case& c : cases) {
    TComboBox combo;
    combo.Items().Add(c.item);
    EXPECT_EQ(combo.ItemText(0), c.text) << c.item;
    EXPECT_EQ(combo.ItemValue(0), c.value) << c.item;
  }
}

// SetItemIndex fires nothing and turns an index out of range into -1 with an empty value. Select
// fires OnChange and then OnCloseUp.
TEST(ComboBox, SelectionFollowsItemsAndPersonsChoiceFiresEvents) {
  TComboBox combo;
  combo.Items().Assign({"Mid Month\tM", "End Month\tE", "Special Run\tS"});
  std::vector<std::string> events;
  combo.OnChange = [&] { events.push_back("change " + combo.Value()); };
  combo.OnCloseUp = [&] { events.push_back("closeup " + combo.Value()); };

  combo.SetItemIndex(2);  // code: no events
  EXPECT_EQ(combo.Text(), "Special Run");
  EXPECT_TRUE(events.empty());
  combo.SetItemIndex(7);
  EXPECT_EQ(combo.ItemIndex(), -1);
  EXPECT_EQ(combo.Value(), "");

  combo.Select(1);
  EXPECT_EQ(events, (std::vector<std::string>{"change E", "closeup E"}));
  EXPECT_EQ(combo.IndexOfValue("S"), 2);
  EXPECT_EQ(combo.IndexOfText("Mid Month"), 0);

  // Deleting an item after the selection keeps index 1; clearing every item resets it to -1.
  combo.Items().Delete(2);
  EXPECT_EQ(combo.ItemIndex(), 1) << "the selection stays while its item exists";
  combo.Items().Clear();
  EXPECT_EQ(combo.ItemIndex(), -1);
  EXPECT_THROW(combo.Select(0), EInvalidOperation);
}

// Typed text is trimmed and matched as a 1-based number, as item text ignoring case, or as a value
// ignoring case ("s" finds S). 0 and 4 fall outside the three items, and a refusal leaves the
// index at -1.
TEST(ComboBox, TypedValueIsAnItemNumberTextOrValue) {
  struct Case {
    const char* typed;
    int index;  // -1: refused
  } cases[] = {{"2", 1}, {" 3 ", 2}, {"end month", 1}, {"s", 2}, {"0", -1}, {"4", -1}, {"Weekly", -1}};
  for (const Case& c : cases) {
    TComboBox combo;
    combo.Items().Assign({"Mid Month\tM", "End Month\tE", "Special Run\tS"});
    if (c.index < 0) {
      EXPECT_THROW(combo.UserInput(c.typed), EInvalidOperation) << c.typed;
      EXPECT_EQ(combo.ItemIndex(), -1);
    } else {
      combo.UserInput(c.typed);
      EXPECT_EQ(combo.ItemIndex(), c.index) << c.typed;
    }
  }
  TComboBox disabled;
  disabled.Items().Add("Mid Month\tM");
  disabled.SetEnabled(false);
  EXPECT_THROW(disabled.UserInput("1"), EInvalidOperation);
}

// Case 3: 95 + 10 = 105 passes 100, so the bar starts over at 0. Case 4: the start of 0 is raised
// to Min 5, and one step makes 7. Case 5: 2 - 3 would be -1, which stops at Min 0.
TEST(ProgressBar, PositionStaysInRangeAndStepItStartsOverPastMax) {
  struct Case {
    int min, max, step, start, steps;
    int position;
  } cases[] = {
      {0, 10, 1, 0, 10, 10},   // reaches the end
      {0, 10, 1, 0, 11, 0},    // one step past the end starts over
      {0, 100, 10, 95, 1, 0},  // a step over the end starts over
      {5, 10, 2, 0, 1, 7},     // the start is raised to Min first
      {0, 10, -3, 2, 1, 0},    // a negative step stops at Min
  };
  for (const Case& c : cases) {
    TProgressBar bar;
    bar.SetMin(c.min);
    bar.SetMax(c.max);
    bar.SetStep(c.step);
    bar.SetPosition(c.start);
    for (int i = 0; i < c.steps; ++i) bar.StepIt();
    EXPECT_EQ(bar.Position(), c.position) << c.min << ".." << c.max << " step " << c.step;
  }
  TProgressBar bar;
  bar.SetMax(200);
  // 500 is held to Max 200, which is 100 percent.
  bar.SetPosition(500);
  EXPECT_EQ(bar.Position(), 200);
  EXPECT_EQ(bar.Percent(), 100);
  bar.SetMax(50);
  EXPECT_EQ(bar.Position(), 50) << "lowering Max pulls the position in";
}

// SetText splits on line feeds and drops carriage returns, and Text joins with "\n" without a
// trailing break. SetText, Add and Clear each fire one change, making 3; only Clear raises
// ResetCount.
TEST(Strings, TextSplitsLinesAndDropsCarriageReturns) {
  TStrings lines;
  int changes = 0;
  lines.OnChange = [&] { ++changes; };
  lines.SetText("Error: \r\nEditCycle = \"0\"\nlast");
  EXPECT_EQ(lines.Count(), 3);
  EXPECT_EQ(lines[0], "Error: ");
  EXPECT_EQ(lines.Text(), "Error: \nEditCycle = \"0\"\nlast");
  EXPECT_THROW(lines[3], EInvalidOperation);
  auto resets = lines.ResetCount();
  lines.Add("more");
  EXPECT_EQ(lines.ResetCount(), resets) << "adding keeps the lines already there";
  lines.Clear();
  EXPECT_GT(lines.ResetCount(), resets);
  EXPECT_EQ(changes, 3);
}

// Owner stays the form when the parent is a panel. FindControl ignores letter case, and Controls
// keeps adding order, so index 2 is the button. A wrong class throws with both the name and the
// actual class in the message.
TEST(Form, ControlsAreNamedUniquelyAndFoundByNameAndClass) {
  TForm form("FormMain");
  TPanel& panel = form.Add<TPanel>("Panel1");
  TLabel& label = form.Add<TLabel>("Label1", &panel);
  form.Add<TButton>("BitBtnProcess", &panel);

  EXPECT_EQ(label.Owner(), &form);
  EXPECT_EQ(label.Parent(), &panel);
  EXPECT_EQ(form.FindControl("bitbtnprocess"), form.Controls()[2].get());
  EXPECT_EQ(form.FindControl("Nothing"), nullptr);
  EXPECT_THROW(form.Add<TEdit>("panel1"), EInvalidOperation) << "names are unique in any letter case";
  EXPECT_THROW(form.Add<TEdit>(""), EInvalidOperation);
  EXPECT_THROW(form.Add<TEdit>("Edit1", &label), EInvalidOperation) << "a label holds no controls";
  TForm other("Other");
  EXPECT_THROW(other.Add<TEdit>("Edit1", &panel), EInvalidOperation) << "the parent belongs to another form";

  try {
    form.Control<TButton>("Label1");
    FAIL() << "a label is not a button";
  } catch (const EInvalidOperation& e) {
    EXPECT_NE(std::string(e.what()).find("Label1"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("TLabel"), std::string::npos);
  }
  EXPECT_THROW(form.Control<TButton>("Missing"), EInvalidOperation);
}

// A disabled parent leaves the button showing but unusable, and Press then throws; a hidden parent
// hides it as well.
TEST(Form, HiddenOrDisabledContainerMakesItsControlsUnusable) {
  TForm form("FormMain");
  TPanel& panel = form.Add<TPanel>("Panel1");
  TButton& button = form.Add<TButton>("Button1", &panel);
  EXPECT_TRUE(button.Usable());
  panel.SetEnabled(false);
  EXPECT_TRUE(button.Showing());
  EXPECT_FALSE(button.Usable());
  EXPECT_THROW(button.Press(), EInvalidOperation);
  panel.SetEnabled(true);
  panel.SetVisible(false);
  EXPECT_FALSE(button.Showing());
  EXPECT_FALSE(button.Usable());
}

// The first page added is in front, and only controls on the front page are showing. UserInput
// takes a caption ignoring case or a 1-based number and fires OnChange; SetActivePage fires
// nothing.
TEST(PageControl, OnlyThePageInFrontIsShowing) {
  TForm form("ServPoint");
  TPageControl& pages = form.Add<TPageControl>("PageControl1");
  TTabSheet& refund = form.Add<TTabSheet>("TabRefund", &pages);
  refund.SetCaption("Refund Transaction");
  TTabSheet& grades = form.Add<TTabSheet>("TabGrade", &pages);
  grades.SetCaption("Grade and Percentage");
  TButton& save = form.Add<TButton>("BtnSave", &grades);
  int changes = 0;
  pages.OnChange = [&] { ++changes; };

  EXPECT_EQ(pages.PageCount(), 2);
  EXPECT_EQ(pages.ActivePage(), &refund);
  EXPECT_FALSE(save.Showing());
  pages.UserInput("grade and percentage");
  EXPECT_EQ(pages.ActivePage(), &grades);
  EXPECT_TRUE(save.Showing());
  EXPECT_FALSE(refund.Showing());
  EXPECT_EQ(changes, 1);
  pages.SetActivePage(refund);  // code: no event
  EXPECT_EQ(changes, 1);
  pages.UserInput("2");
  EXPECT_EQ(pages.ActivePageIndex(), 1);
  EXPECT_THROW(pages.UserInput("3"), EInvalidOperation);
}

namespace {

// Each cell is the field name followed by the 1-based row number, so row index 2 in CODE gives
// "CODE3".
class TRows : public TGridSource {
 public:
  int RowCount() override { return 3; }
  std::string CellText(int row, const std::string& fieldName) override { return fieldName + std::to_string(row + 1); }
  int CurrentRow() override { return Current; }
  void MoveTo(int row) override { Current = row; }
  int Current = 0;
};

}  // namespace

// Without a source the grid has no rows. A column added without a title takes its field name.
// UserInput "2" moves the source to row 1 and fires OnSelect once; a row past 3 or a word is
// refused.
TEST(DBGrid, ShowsCellsByFieldAndMovesTheSourceToTheChosenRow) {
  TDBGrid grid;
  grid.AddColumn("CODE", "Code");
  grid.AddColumn("PERCENT");
  EXPECT_EQ(grid.RowCount(), 0) << "no source, no rows";
  auto rows = std::make_unique<TRows>();
  TRows* source = rows.get();
  grid.SetSource(std::move(rows));
  int selects = 0;
  grid.OnSelect = [&] { ++selects; };

  EXPECT_EQ(grid.Columns()[1].Title, "PERCENT") << "the field name is the default title";
  EXPECT_EQ(grid.CellText(2, 0), "CODE3");
  grid.UserInput("2");
  EXPECT_EQ(source->Current, 1);
  EXPECT_EQ(grid.CurrentRow(), 1);
  EXPECT_EQ(selects, 1);
  EXPECT_THROW(grid.UserInput("4"), EInvalidOperation);
  EXPECT_THROW(grid.UserInput("two"), EInvalidOperation);
}

// "yes" checks the box and fires one click, and setting the same value from code adds none; "0"
// unchecks. An edit counts one change for the same text given twice, and once read-only it refuses
// typing and keeps its text.
TEST(CheckBoxAndEdit, ChangesRunTheirEventsOnceAndReadOnlyRefusesTyping) {
  TCheckBox check;
  int clicks = 0;
  check.OnClick = [&] { ++clicks; };
  check.UserInput("yes");
  check.SetChecked(true);
  EXPECT_TRUE(check.Checked());
  EXPECT_EQ(clicks, 1);
  EXPECT_THROW(check.UserInput("maybe"), EInvalidOperation);
  check.UserInput("0");
  EXPECT_FALSE(check.Checked());

  TEdit edit;
  int changes = 0;
  edit.OnChange = [&] { ++changes; };
  edit.UserInput("202403");
  edit.SetText("202403");
  EXPECT_EQ(changes, 1);
  edit.SetReadOnly(true);
  EXPECT_FALSE(edit.AcceptsInput());
  EXPECT_THROW(edit.UserInput("202404"), EInvalidOperation);
  EXPECT_EQ(edit.Text(), "202403");
}
