#pragma once

#include <string>

namespace payrun::platform::ui {

// What a data grid shows: rows of cells looked up by field name, and the
// current row. A dataset binds to a grid through an adapter of this
// interface, so that the toolkit knows nothing of datasets.
class TGridSource {
 public:
  virtual ~TGridSource() = default;
  virtual int RowCount() = 0;
  // The text of a cell; row from 0 to RowCount-1.
  virtual std::string CellText(int row, const std::string& fieldName) = 0;
  // The current row, -1 when there is none.
  virtual int CurrentRow() { return -1; }
  // Makes a row current (a person clicked it).
  virtual void MoveTo(int row) {}
  // Whether a person may change a cell of a row now; false by default.
  virtual bool CanEditCell(int row, const std::string& fieldName) { return false; }
  // Writes a typed value into the cell (called only when CanEditCell
  // agreed); raises with a message for the person when it refuses it.
  virtual void SetCellText(int row, const std::string& fieldName, const std::string& text) {}
};

}  // namespace payrun::platform::ui
