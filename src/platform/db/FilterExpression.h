#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Cell.h"
#include "platform/db/Schema.h"
#include "platform/rtl/Variant.h"

namespace payrun::platform::db {

// A record filter text: comparisons of a field with a value or another field
// (=, <>, !=, <, <=, >, >=), "field IS [NOT] NULL", joined by AND and OR,
// with NOT and parentheses:
//   EMP_NO = 'E001' AND NO < 0
//   EMPCODE = 'E001' AND (CYCLE = 'M' OR CYCLE = 'E')
// Values are 'text' (a doubled quote inside), numbers and TRUE/FALSE; a
// double-quoted or bracketed name is a field. An empty field compares as the
// value it reads as: "" for text, 0 for numbers, no date, false. Text
// compares exactly (byte by byte).
//
// The same filter runs in the database (as an SQL condition whose values are
// bound parameters, never spliced into the text) and in memory.
class TFilterExpression {
 public:
  // Raises EDatabaseError "Invalid filter ..." on a text that does not parse.
  static TFilterExpression Parse(std::string_view text);

  TFilterExpression();
  ~TFilterExpression();
  TFilterExpression(TFilterExpression&&) noexcept;
  TFilterExpression& operator=(TFilterExpression&&) noexcept;

  bool Empty() const { return FRoot == nullptr; }

  // Binds field names to field positions and turns each value into the
  // storage form of the field it is compared with. fieldIndex returns -1 for
  // an unknown name (an error).
  void Resolve(const std::function<int(const std::string&)>& fieldIndex,
               const std::function<const TFieldDef&(int)>& fieldDef, std::string_view dateFormat);

  // The condition as SQL. fieldSql(i) is the quoted column of field i,
  // marker() the next parameter marker; values to bind are appended to binds.
  std::string ToSql(const std::function<std::string(int)>& fieldSql, const std::function<std::string()>& marker,
                    std::vector<TCell>& binds) const;

  bool Evaluate(const std::function<const TCell&(int)>& cell) const;

  struct TNode;

 private:
  std::unique_ptr<TNode> FRoot;
};

}  // namespace payrun::platform::db
