/*
 * Compares, binds and displays stored cells. CompareCells gives the index order: it ranks a cell
 * by storage class first and only then by value. SameCell is stricter than a zero compare, because
 * it also needs the same storage kind. BindCell and LoadCell pass the cell straight to the
 * statement.
 */
#include "platform/db/Cell.h"

#include <cstring>

#include "platform/rtl/Format.h"

namespace payrun::platform::db {
namespace {

// Integer and Real share a rank, so 2 and 2.0 compare equal here even though SameCell tells them
// apart.
int Rank(TStorageClass k) {
  switch (k) {
    case TStorageClass::Null:
      return 0;
    case TStorageClass::Integer:
    case TStorageClass::Real:
      return 1;
    case TStorageClass::Text:
      return 2;
    case TStorageClass::Blob:
      return 3;
  }
  return 0;
}

}  // namespace

int CompareCells(const TCell& a, const TCell& b) {
  int ra = Rank(a.Kind), rb = Rank(b.Kind);
  if (ra != rb) return ra < rb ? -1 : 1;
  switch (ra) {
    case 0:
      return 0;
    case 1: {
      // Two integers are compared as int64 so that values above 2^53 do not lose precision through
      // a double.
      if (a.Kind == TStorageClass::Integer && b.Kind == TStorageClass::Integer)
        return a.Int < b.Int ? -1 : (a.Int > b.Int ? 1 : 0);
      double x = a.AsNumber(), y = b.AsNumber();
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Text (rank 2) and blob (rank 3) both compare as raw bytes. A common prefix ties, and then
    // the shorter one is less: "AB" against "ABC" gives c == 0 and -1 from the sizes.
    default: {
      size_t n = std::min(a.Text.size(), b.Text.size());
      int c = n ? std::memcmp(a.Text.data(), b.Text.data(), n) : 0;
      if (c != 0) return c < 0 ? -1 : 1;
      return a.Text.size() < b.Text.size() ? -1 : (a.Text.size() > b.Text.size() ? 1 : 0);
    }
  }
}

bool SameCell(const TCell& a, const TCell& b) {
  if (a.Kind != b.Kind) return false;
  switch (a.Kind) {
    case TStorageClass::Null:
      return true;
    case TStorageClass::Integer:
      return a.Int == b.Int;
    case TStorageClass::Real:
      return a.Real == b.Real;
    default:
      return a.Text == b.Text;
  }
}

void BindCell(IStatement& stmt, int index, const TCell& cell) { stmt.Bind(index, cell, false); }

void LoadCell(const IStatement& stmt, int column, TCell& cell) { stmt.Load(column, cell); }

std::string CellText(const TCell& cell) {
  switch (cell.Kind) {
    case TStorageClass::Null:
      return "NULL";
    case TStorageClass::Integer:
      return rtl::IntToStr(cell.Int);
    case TStorageClass::Real:
      return rtl::FloatToStr(cell.Real);
    case TStorageClass::Text:
      return "'" + cell.Text + "'";
    // A blob shows only its size. For 5 bytes, s becomes "5", then "5 bytes>", then "<5 bytes>".
    case TStorageClass::Blob: {
      std::string s = std::to_string(cell.Text.size());
      s.append(" bytes>");
      s.insert(s.begin(), '<');
      return s;
    }
  }
  return "";
}

}  // namespace payrun::platform::db
