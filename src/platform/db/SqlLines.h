#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace payrun::platform::db {

// The SQL text of a query, built line by line:
//   q.SQL().Clear();
//   q.SQL().Add("SELECT * FROM ALLOWNCE");
//   q.SQL().Add("WHERE YEAR=:YEAR");
// Any change closes the query and discards its compiled statement.
class TSqlLines {
 public:
  void Clear();
  void Add(std::string_view line);
  // The lines joined with line breaks.
  std::string Text() const;
  void SetText(std::string_view text);
  int Count() const { return static_cast<int>(FLines.size()); }
  const std::string& operator[](int index) const { return FLines.at(index); }
  const std::vector<std::string>& Lines() const { return FLines; }

  void SetOnChange(std::function<void()> handler) { FOnChange = std::move(handler); }

 private:
  void Changed();
  std::vector<std::string> FLines;
  std::function<void()> FOnChange;
};

}  // namespace payrun::platform::db
