/*
 * Implements the script's operators and its conversions for stored values on rtl::Variant. Number
 * first reduces each operand to a TNumber, a small tagged value that is Integer, Real or Money.
 * The operator functions then pick integer, real or Currency arithmetic from the two kinds and
 * wrap the result back into a Variant. Every real result passes through RealResult, so infinities
 * and NaN become a "numeric overflow" fault. Every broken rule raises EValueFault, and Convert,
 * IsTrue and the money branch of Arithmetic turn rtl::EConvertError into it. Compare is the single
 * ordering on which Relation builds all six comparisons.
 */
#include "platform/script/Operations.h"

#include <cmath>
#include <limits>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"

namespace payrun::platform::script {

using rtl::Currency;
using rtl::TVarType;
using rtl::Variant;

namespace {

enum class TNumKind { Integer, Real, Money };

// Only the field matching Kind is meaningful; the helpers below leave the others at their
// defaults.
struct TNumber {
  TNumKind Kind = TNumKind::Integer;
  std::int64_t Int = 0;
  double Real = 0;
  Currency Money;

  // The common ground for mixed kinds: integers and money are both read as doubles here.
  double AsReal() const {
    switch (Kind) {
      case TNumKind::Integer:
        return static_cast<double>(Int);
      case TNumKind::Real:
        return Real;
      case TNumKind::Money:
        return Money.ToDouble();
    }
    return 0;
  }
};

// Aggregate order is Kind, Int, Real, Money; each helper fills only its own field.
TNumber FromInt(std::int64_t v) { return {TNumKind::Integer, v, 0, {}}; }
TNumber FromReal(double v) { return {TNumKind::Real, 0, v, {}}; }
TNumber FromMoney(Currency v) { return {TNumKind::Money, 0, 0, v}; }

// Reals go through RealResult, so a value that is not finite raises instead of becoming a Variant.
Variant ToVariant(const TNumber& n) {
  switch (n.Kind) {
    case TNumKind::Integer:
      return Variant(n.Int);
    case TNumKind::Real:
      return RealResult(n.Real);
    case TNumKind::Money:
      return Variant(n.Money);
  }
  return Variant();
}

[[noreturn]] void NotANumber(const Variant& v) {
  throw EValueFault("type mismatch: " + Describe(v) + " is not a number");
}

// The number a value stands for in arithmetic.
TNumber Number(const Variant& v) {
  // Null counts as the integer 0 and a Date as its double value; a Boolean is never a number.
  switch (v.Type()) {
    case TVarType::Null:
      return FromInt(0);
    case TVarType::Integer:
      return FromInt(v.AsInteger());
    case TVarType::Double:
      return FromReal(v.AsDouble());
    case TVarType::Currency:
      return FromMoney(v.AsCurrency());
    case TVarType::Date:
      return FromReal(v.AsDouble());
    case TVarType::String: {
      std::string text = v.AsString();
      // Integer is tried first, so "10" stays an integer and "1.5" becomes a real; text that is
      // neither, such as 'abc', is a type mismatch. NotANumber never returns, so no case falls
      // into the next.
      if (auto i = rtl::TryStrToInt(text)) return FromInt(*i);
      if (auto d = rtl::TryStrToFloat(text)) return FromReal(*d);
      NotANumber(v);
    }
    case TVarType::Boolean:
      NotANumber(v);
  }
  NotANumber(v);
}

// The bounds are -2^63 inclusive and 2^63 exclusive, the range an int64 holds; casting anything
// outside it would be undefined. nearbyint under the default rounding mode rounds half to even:
// 2.5 gives 2, 3.5 gives 4.
std::int64_t RoundToInteger(double v) {
  if (!std::isfinite(v) || v >= 9223372036854775808.0 || v < -9223372036854775808.0)
    throw EValueFault("number out of the range of an integer: " + rtl::FloatToStr(v));
  return static_cast<std::int64_t>(std::nearbyint(v));
}

// Integers pass through exactly; reals and money are rounded by RoundToInteger.
std::int64_t Integral(const TNumber& n) { return n.Kind == TNumKind::Integer ? n.Int : RoundToInteger(n.AsReal()); }

// Overflow in + - * is detected by the compiler builtins and the operation is redone in double, so
// 9223372036854775807 + 1 gives the real 9.223372036854775808e18 instead of wrapping.
Variant IntegerArithmetic(TOperator op, std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  switch (op) {
    case TOperator::Add:
      if (__builtin_add_overflow(a, b, &r)) return RealResult(static_cast<double>(a) + static_cast<double>(b));
      return Variant(r);
    case TOperator::Subtract:
      if (__builtin_sub_overflow(a, b, &r)) return RealResult(static_cast<double>(a) - static_cast<double>(b));
      return Variant(r);
    case TOperator::Multiply:
      if (__builtin_mul_overflow(a, b, &r)) return RealResult(static_cast<double>(a) * static_cast<double>(b));
      return Variant(r);
    case TOperator::IntDivide:
      if (b == 0) throw EValueFault("division by zero");
      // The only quotient that does not fit an int64 (min div -1) becomes the real 2^63. Division
      // truncates toward zero: -7 div 2 is -3.
      if (a == std::numeric_limits<std::int64_t>::min() && b == -1) return RealResult(-static_cast<double>(a));
      return Variant(a / b);
    case TOperator::Modulo:
      if (b == 0) throw EValueFault("division by zero");
      // Anything mod -1 is 0, and answering directly avoids evaluating min % -1, which overflows.
      // The remainder takes the dividend's sign: -7 mod 3 is -1.
      if (b == -1) return Variant(std::int64_t{0});
      return Variant(a % b);
    default:
      break;
  }
  throw EValueFault(std::string("'") + OperatorText(op) + "' is not an arithmetic operator");
}

}  // namespace

Variant RealResult(double value) {
  if (!std::isfinite(value)) throw EValueFault("numeric overflow");
  return Variant(value);
}

// A zero value of each type; Variant gives an unassigned (Null) value.
Variant DefaultValue(TValueType type) {
  switch (type) {
    case TValueType::Integer:
      return Variant(std::int64_t{0});
    case TValueType::Double:
      return Variant(0.0);
    case TValueType::Currency:
      return Variant(Currency());
    case TValueType::String:
      return Variant(std::string());
    case TValueType::Boolean:
      return Variant(false);
    case TValueType::Variant:
      return Variant();
  }
  return Variant();
}

const char* TypeName(TValueType type) {
  switch (type) {
    case TValueType::Integer:
      return "Integer";
    case TValueType::Double:
      return "Real";
    case TValueType::Currency:
      return "Currency";
    case TValueType::String:
      return "String";
    case TValueType::Boolean:
      return "Boolean";
    case TValueType::Variant:
      return "Variant";
  }
  return "?";
}

// A value already of the target type is returned as it is. Booleans are refused for the three
// numeric types before Number is reached. Currency is built exactly from an integer with FromInt;
// other numbers go through a double.
Variant Convert(const Variant& value, TValueType type) {
  TVarType from = value.Type();
  // Any EValueFault or EConvertError raised inside, for example by text that is not a number, is
  // replaced by one message naming the target type: Convert('abc', Integer) reports "type
  // mismatch: 'abc' cannot be stored as Integer".
  try {
    switch (type) {
      case TValueType::Variant:
        return value;
      case TValueType::Integer:
        if (from == TVarType::Integer) return value;
        if (from == TVarType::Boolean) break;
        return Variant(Integral(Number(value)));
      case TValueType::Double:
        if (from == TVarType::Double) return value;
        if (from == TVarType::Boolean) break;
        return RealResult(Number(value).AsReal());
      case TValueType::Currency: {
        if (from == TVarType::Currency) return value;
        if (from == TVarType::Boolean) break;
        TNumber n = Number(value);
        if (n.Kind == TNumKind::Integer) return Variant(Currency::FromInt(n.Int));
        return Variant(Currency::FromDouble(n.AsReal()));
      }
      case TValueType::String:
        if (from == TVarType::String) return value;
        return Variant(value.AsString());
      case TValueType::Boolean:
        if (from == TVarType::Boolean) return value;
        return Variant(value.AsBoolean());
    }
  } catch (const EValueFault&) {
    // fall through to the message that names the target type
  } catch (const rtl::EConvertError&) {
  }
  throw EValueFault("type mismatch: " + Describe(value) + " cannot be stored as " + TypeName(type));
}

// The checks run in a fixed order: text joining, then '/', then div and mod, then the pair of
// number kinds. Text joining comes first, which is why '10' + '5' joins instead of adding.
Variant Arithmetic(TOperator op, const Variant& left, const Variant& right) {
  TVarType lt = left.Type();
  TVarType rt = right.Type();
  if (op == TOperator::Add) {
    // Texts join only when both sides are text or unassigned and at least one is text: '10' + '5'
    // gives '105', while Null + Null falls through to numbers and gives the integer 0.
    bool leftText = lt == TVarType::String || lt == TVarType::Null;
    bool rightText = rt == TVarType::String || rt == TVarType::Null;
    if (leftText && rightText && (lt == TVarType::String || rt == TVarType::String))
      return Variant(left.AsString() + right.AsString());
  }
  TNumber a = Number(left);
  TNumber b = Number(right);
  // The zero test is on the double value, so a zero divisor of any kind counts. The result is
  // always a real: 6 / 3 gives 2.0.
  if (op == TOperator::Divide) {
    double divisor = b.AsReal();
    if (divisor == 0) throw EValueFault("division by zero");
    return RealResult(a.AsReal() / divisor);
  }
  // Reals and money are rounded first: 7.5 div 2 rounds 7.5 to 8 and gives 4.
  if (op == TOperator::IntDivide || op == TOperator::Modulo) return IntegerArithmetic(op, Integral(a), Integral(b));
  if (a.Kind == TNumKind::Integer && b.Kind == TNumKind::Integer) return IntegerArithmetic(op, a.Int, b.Int);
  // A real on either side makes the operation real, even when the other side is money.
  if (a.Kind == TNumKind::Real || b.Kind == TNumKind::Real) {
    double x = a.AsReal();
    double y = b.AsReal();
    switch (op) {
      case TOperator::Add:
        return RealResult(x + y);
      case TOperator::Subtract:
        return RealResult(x - y);
      case TOperator::Multiply:
        return RealResult(x * y);
      default:
        break;
    }
  } else {
    // Money with money or with an integer.
    auto money = [](const TNumber& n) { return n.Kind == TNumKind::Money ? n.Money : Currency::FromInt(n.Int); };
    // For + and -, an integer becomes Currency; for *, an integer multiplies the money as a double
    // factor. An EConvertError from Currency is reported as numeric overflow.
    try {
      switch (op) {
        case TOperator::Add:
          return ToVariant(FromMoney(money(a) + money(b)));
        case TOperator::Subtract:
          return ToVariant(FromMoney(money(a) - money(b)));
        case TOperator::Multiply:
          if (a.Kind == TNumKind::Integer) return Variant(b.Money * static_cast<double>(a.Int));
          if (b.Kind == TNumKind::Integer) return Variant(a.Money * static_cast<double>(b.Int));
          return Variant(a.Money * b.Money);
        default:
          break;
      }
    } catch (const rtl::EConvertError&) {
      throw EValueFault("numeric overflow");
    }
  }
  // Reached from either branch when the operator passed in is not + - * / div mod.
  throw EValueFault(std::string("'") + OperatorText(op) + "' is not an arithmetic operator");
}

// Only two Booleans or two integers are accepted; mixed kinds and Null are a type mismatch. On
// integers the operators work bitwise: 6 and 3 is 2, 6 or 3 is 7, 6 xor 3 is 5.
Variant Logical(TOperator op, const Variant& left, const Variant& right) {
  TVarType lt = left.Type();
  TVarType rt = right.Type();
  if (lt == TVarType::Boolean && rt == TVarType::Boolean) {
    bool a = left.AsBoolean();
    bool b = right.AsBoolean();
    switch (op) {
      case TOperator::And:
        // Both operands are already evaluated, so these operators short-circuit nothing.
        return Variant(a && b);
      case TOperator::Or:
        return Variant(a || b);
      case TOperator::Xor:
        return Variant(a != b);
      default:
        break;
    }
  } else if (lt == TVarType::Integer && rt == TVarType::Integer) {
    std::int64_t a = left.AsInteger();
    std::int64_t b = right.AsInteger();
    switch (op) {
      case TOperator::And:
        return Variant(a & b);
      case TOperator::Or:
        return Variant(a | b);
      case TOperator::Xor:
        return Variant(a ^ b);
      default:
        break;
    }
  }
  throw EValueFault(std::string("type mismatch: '") + OperatorText(op) + "' needs two Booleans or two integers, not " +
                    Describe(left) + " and " + Describe(right));
}

Variant Unary(TOperator op, const Variant& operand) {
  TVarType t = operand.Type();
  if (op == TOperator::Not) {
    if (t == TVarType::Boolean) return Variant(!operand.AsBoolean());
    // On an integer, not flips every bit: not 0 is -1, not 5 is -6.
    if (t == TVarType::Integer) return Variant(~operand.AsInteger());
    throw EValueFault("type mismatch: 'not' needs a Boolean or an integer, not " + Describe(operand));
  }
  TNumber n = Number(operand);
  // Unary plus still converts: '10' becomes the integer 10, and Null the integer 0.
  if (op == TOperator::Plus) return ToVariant(n);
  switch (n.Kind) {
    case TNumKind::Integer:
      // Negating the smallest int64 would overflow, so it becomes the real 2^63.
      if (n.Int == std::numeric_limits<std::int64_t>::min()) return RealResult(-static_cast<double>(n.Int));
      return Variant(-n.Int);
    case TNumKind::Real:
      return RealResult(-n.Real);
    case TNumKind::Money:
      return Variant(-n.Money);
  }
  return Variant();
}

// The order of the tests decides how mixed values compare. Two texts, or text with Null, compare
// as strings byte by byte, so '10' < '9'. A Boolean with a Boolean or Null compares as Booleans,
// and a Boolean with anything else is a mismatch. Everything else compares as numbers, so '10' >
// 9.
int Compare(const Variant& left, const Variant& right) {
  TVarType lt = left.Type();
  TVarType rt = right.Type();
  // Uses only '<', so each compared type needs just that operator.
  auto order = [](auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); };
  bool leftText = lt == TVarType::String || lt == TVarType::Null;
  bool rightText = rt == TVarType::String || rt == TVarType::Null;
  if (leftText && rightText) return order(left.AsString(), right.AsString());
  bool leftBool = lt == TVarType::Boolean || lt == TVarType::Null;
  bool rightBool = rt == TVarType::Boolean || rt == TVarType::Null;
  if (leftBool && rightBool) return order(left.AsBoolean(), right.AsBoolean());
  if (lt == TVarType::Boolean || rt == TVarType::Boolean)
    throw EValueFault("type mismatch: cannot compare " + Describe(left) + " with " + Describe(right));
  TNumber a = Number(left);
  TNumber b = Number(right);
  if (a.Kind == TNumKind::Integer && b.Kind == TNumKind::Integer) return order(a.Int, b.Int);
  // Two money values compare exactly by their raw values; other mixed kinds compare through
  // doubles.
  if (a.Kind == TNumKind::Money && b.Kind == TNumKind::Money) return order(a.Money.Raw(), b.Money.Raw());
  return order(a.AsReal(), b.AsReal());
}

// Every relation, '=' included, goes through Compare, so values that cannot be compared raise an
// error instead of reading as unequal.
bool Relation(TOperator op, const Variant& left, const Variant& right) {
  int c = Compare(left, right);
  switch (op) {
    case TOperator::Equal:
      return c == 0;
    case TOperator::NotEqual:
      return c != 0;
    case TOperator::Less:
      return c < 0;
    case TOperator::Greater:
      return c > 0;
    case TOperator::LessEqual:
      return c <= 0;
    case TOperator::GreaterEqual:
      return c >= 0;
    default:
      break;
  }
  throw EValueFault(std::string("'") + OperatorText(op) + "' is not a comparison");
}

// Booleans are answered directly; other values use the variant's own AsBoolean, and its conversion
// failure becomes a message naming the condition.
bool IsTrue(const Variant& condition) {
  if (condition.Type() == TVarType::Boolean) return condition.AsBoolean();
  try {
    return condition.AsBoolean();
  } catch (const rtl::EConvertError&) {
    throw EValueFault("type mismatch: the condition " + Describe(condition) + " is not True or False");
  }
}

// Text is cut to 40 bytes plus "..."; other non-Null values print through AsString.
std::string Describe(const Variant& value) {
  switch (value.Type()) {
    case TVarType::Null:
      return "an unassigned value";
    case TVarType::String: {
      std::string text = value.AsString();
      if (text.size() > 40) text = text.substr(0, 40) + "...";
      return "'" + text + "'";
    }
    default:
      return value.AsString();
  }
}

// Only values already stored as numbers count; numeric text and Null do not.
bool IsNumberLike(const Variant& value) {
  TVarType t = value.Type();
  return t == TVarType::Integer || t == TVarType::Double || t == TVarType::Currency;
}

// Reduces the value by the arithmetic rules: '10' gives Integer 10, Null gives 0, and a Boolean
// raises a type mismatch.
Variant ToNumber(const Variant& value) {
  TNumber n = Number(value);
  return ToVariant(n);
}

double ToReal(const Variant& value) { return Number(value).AsReal(); }

// Reals and money round half to even, as in Convert to Integer.
std::int64_t ToInteger(const Variant& value) { return Integral(Number(value)); }

}  // namespace payrun::platform::script
