#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/GridSource.h"

namespace payrun::platform::ui {

struct TGridColumn {
  std::string FieldName;
  std::string Title;  // the field name when empty
  int Width = 0;      // characters; 0 lets the backend choose
  bool ReadOnly = false;
  // Entry pattern of typed numbers (see FitsNumberPattern); empty: any text.
  std::string Pattern;
};

// A grid of rows and columns over a row source (a dataset adapter). The
// grid owns its source; without one it shows no rows.
class TDBGrid : public TControl {
 public:
  const char* ClassName() const override { return "TDBGrid"; }

  const std::vector<TGridColumn>& Columns() const { return FColumns; }
  void AddColumn(const std::string& fieldName, const std::string& title = "", int width = 0);
  void ClearColumns();

  TGridSource* Source() const { return FSource.get(); }
  void SetSource(std::unique_ptr<TGridSource> source);
  // Repaints after the rows behind the grid changed.
  void Refresh() { Changed(); }

  int RowCount() const;
  std::string CellText(int row, int column) const;
  int CurrentRow() const;

  // A person's click on a row: makes it current, then OnSelect.
  // EInvalidOperation when the grid cannot be used or has no such row.
  void SelectRow(int row);
  std::function<void()> OnSelect;

  // A person types a value into a cell: the row becomes current, the text
  // is checked against the column's pattern and handed to the source, then
  // OnCellEdited. EInvalidOperation, with nothing changed, when the grid
  // cannot be used, the column is read-only, the source refuses the cell or
  // the text does not fit the pattern.
  void EditCell(int row, int column, const std::string& text);
  std::function<void(int row, int column)> OnCellEdited;
  TGridColumn& Column(int column) { return FColumns.at(static_cast<size_t>(column)); }

  // Takes a row number counted from 1, or "ROW,COLUMN,TEXT" to type a cell.
  bool AcceptsInput() const override { return true; }
  void UserInput(const std::string& value) override;

 protected:
  void AddProperties(TPropertyMap& properties) const override;

 private:
  std::vector<TGridColumn> FColumns;
  std::unique_ptr<TGridSource> FSource;
};

}  // namespace payrun::platform::ui
