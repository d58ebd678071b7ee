/*
 * Holds the grid's columns and an owned row source, reads cells through the source by column field
 * name, and turns a person's row choice or cell typing into source calls, followed by a repaint
 * and the matching event. SelectRow and EditCell check usability and ranges before anything
 * changes, so refused input leaves the source untouched. UserInput parses the typed text and
 * passes its numbers, counted from 1, to them as indexes counted from 0.
 */
#include "platform/ui/DBGrid.h"

#include <cctype>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"
#include "platform/ui/EditMask.h"

namespace payrun::platform::ui {

using rtl::EInvalidOperation;

void TDBGrid::AddColumn(const std::string& fieldName, const std::string& title, int width) {
  // An empty title falls back to the field name; a new column starts writable and with no pattern.
  FColumns.push_back({fieldName, title.empty() ? fieldName : title, width, false, ""});
  Changed();
}

void TDBGrid::ClearColumns() {
  FColumns.clear();
  Changed();
}

void TDBGrid::SetSource(std::unique_ptr<TGridSource> source) {
  FSource = std::move(source);
  Changed();
}

int TDBGrid::RowCount() const { return FSource ? FSource->RowCount() : 0; }

std::string TDBGrid::CellText(int row, int column) const {
  // Without a source, or for a column out of range, the cell reads as empty text; the row is
  // checked only by the source.
  if (!FSource || column < 0 || column >= static_cast<int>(FColumns.size())) return {};
  return FSource->CellText(row, FColumns[static_cast<size_t>(column)].FieldName);
}

// Without a source there is no current row, reported as -1.
int TDBGrid::CurrentRow() const { return FSource ? FSource->CurrentRow() : -1; }

void TDBGrid::SelectRow(int row) {
  if (!Usable()) throw EInvalidOperation("The grid " + Name() + " is not available");
  if (row < 0 || row >= RowCount())
    throw EInvalidOperation("The grid " + Name() + " has no row " + std::to_string(row + 1));
  FSource->MoveTo(row);
  Changed();
  if (OnSelect) OnSelect();
}

void TDBGrid::EditCell(int row, int column, const std::string& text) {
  if (!Usable()) throw EInvalidOperation("The grid " + Name() + " is not available");
  if (row < 0 || row >= RowCount())
    throw EInvalidOperation("The grid " + Name() + " has no row " + std::to_string(row + 1));
  if (column < 0 || column >= static_cast<int>(FColumns.size()))
    throw EInvalidOperation("The grid " + Name() + " has no column " + std::to_string(column + 1));
  const TGridColumn& col = FColumns[static_cast<size_t>(column)];
  if (col.ReadOnly || !FSource->CanEditCell(row, col.FieldName))
    throw EInvalidOperation("The column " + col.Title + " cannot be changed here");
  if (!col.Pattern.empty() && !FitsNumberPattern(col.Pattern, text))
    throw EInvalidOperation("\"" + text + "\" is not a valid value for " + col.Title);
  // The row becomes current only after every check has passed, and before the text is set.
  FSource->MoveTo(row);
  FSource->SetCellText(row, col.FieldName, text);
  Changed();
  if (OnCellEdited) OnCellEdited(row, column);
}

void TDBGrid::UserInput(const std::string& value) {
  std::string wanted = rtl::Trim(value);
  // "ROW,COLUMN,TEXT" (numbers counted from 1) types TEXT into that cell.
  if (const size_t first = wanted.find(','); first != std::string::npos) {
    const size_t second = wanted.find(',', first + 1);
    const auto number = [&](const std::string& text) {
      const std::string t = rtl::Trim(text);
      // Fewer than ten digits keeps std::stoi within int range, e.g. 999999999 at most.
      bool ok = !t.empty() && t.size() < 10;
      for (char c : t) ok = ok && std::isdigit(static_cast<unsigned char>(c));
      if (!ok) throw EInvalidOperation("The grid " + Name() + " takes ROW,COLUMN,VALUE, not \"" + value + "\"");
      return std::stoi(t);
    };
    if (second == std::string::npos)
      throw EInvalidOperation("The grid " + Name() + " takes ROW,COLUMN,VALUE, not \"" + value + "\"");
    const int row = number(wanted.substr(0, first));
    const int column = number(wanted.substr(first + 1, second - first - 1));
    // Only the first two commas split, so "2,3, 1,5" edits row index 1, column index 2 with the
    // trimmed text "1,5".
    EditCell(row - 1, column - 1, rtl::Trim(wanted.substr(second + 1)));
    return;
  }
  bool digits = !wanted.empty() && wanted.size() < 10;
  for (char c : wanted) digits = digits && std::isdigit(static_cast<unsigned char>(c));
  if (!digits) throw EInvalidOperation("The grid " + Name() + " takes a row number, not \"" + value + "\"");
  // "0" gives row -1, which SelectRow refuses as having no such row.
  SelectRow(std::stoi(wanted) - 1);
}

void TDBGrid::AddProperties(TPropertyMap& properties) const {
  properties["RowCount"] = std::to_string(RowCount());
  properties["CurrentRow"] = std::to_string(CurrentRow());
  std::string titles;
  // Titles are joined by bars, e.g. "Name|Pay"; no columns give an empty text.
  for (const TGridColumn& column : FColumns) titles += (titles.empty() ? "" : "|") + column.Title;
  properties["Columns"] = titles;
}

}  // namespace payrun::platform::ui
