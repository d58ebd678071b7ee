#pragma once

// The value rules of the script language: what the operators do with the
// kinds of values a variant holds, and how a value is stored into a variable
// of a declared type. They follow Pascal's variant rules with two choices
// made stricter, because formulas are written by payroll staff:
// - text that reads as a number takes part in arithmetic and comparisons
//   with numbers as that number ('10' + 5 = 15, '10' > 9); two texts join
//   ('10' + '5' = '105'); text that is not a number is a type mismatch;
// - True and False are not numbers: arithmetic on them is a type mismatch.
// Integers stay integers under + - * div mod (a result past 64 bits becomes
// a real); "/" always gives a real; money stays money under + and - with
// integers and money, and under * with integers and money; money with a real
// gives a real. Unassigned values read as 0, '' or False.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/rtl/Variant.h"
#include "platform/script/Ast.h"

namespace payrun::platform::script {

// A broken value rule (type mismatch, division by zero, overflow); the
// evaluator adds the line and column where it happened.
class EValueFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

rtl::Variant DefaultValue(TValueType type);
const char* TypeName(TValueType type);
// The value stored into a variable of the type: numbers to text with up to
// 15 significant digits, numeric text to numbers, reals to integers rounding
// half to even.
rtl::Variant Convert(const rtl::Variant& value, TValueType type);

// + - * / div mod
rtl::Variant Arithmetic(TOperator op, const rtl::Variant& left, const rtl::Variant& right);
// and or xor: on two Booleans logical, on two integers bitwise.
rtl::Variant Logical(TOperator op, const rtl::Variant& left, const rtl::Variant& right);
// not, unary minus, unary plus.
rtl::Variant Unary(TOperator op, const rtl::Variant& operand);
// -1, 0 or 1; raises EValueFault for values that cannot be compared.
int Compare(const rtl::Variant& left, const rtl::Variant& right);
bool Relation(TOperator op, const rtl::Variant& left, const rtl::Variant& right);
// The truth of a condition (if, while, until): Booleans, and what converts
// to one by the variant rules ('True', a number not 0).
bool IsTrue(const rtl::Variant& condition);

// A value as an error message shows it: 'text' quoted (shortened when
// long), numbers and Booleans as they print.
std::string Describe(const rtl::Variant& value);

// Numbers for the standard functions.
bool IsNumberLike(const rtl::Variant& value);
rtl::Variant ToNumber(const rtl::Variant& value);  // Integer, Double or Currency
double ToReal(const rtl::Variant& value);
std::int64_t ToInteger(const rtl::Variant& value);  // reals round half to even
rtl::Variant RealResult(double value);              // raises "numeric overflow" when not finite

}  // namespace payrun::platform::script
