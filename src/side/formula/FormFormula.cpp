/*
 * Fills a user's FORTRX row of formula variables for the engine's employee and runs user and
 * advance formulas through the script component. FillFormulaVariables replaces the row through
 * TVariableWriter, one field per FORMULA row, then posts it and binds every field to the scripter.
 * EvaluateFormula builds a GetValue function with bracketed codes turned into allowance amounts
 * and calls it. A file-level pointer publishes the window of the live TFormulaWindowScope.
 */
#include "side/formula/FormFormula.h"

#include <exception>

#include "catalogue/PayMod.h"
#include "engine/core/TrxEng.h"
#include "host/DataModule.h"
#include "platform/db/Field.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Text.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Toolkit.h"
#include "side/formula/FormulaRules.h"

namespace payrun::formula {

namespace db = platform::db;
namespace rtl = platform::rtl;
namespace ui = platform::ui;
using rtl::Variant;

namespace {

// The window the latest live TFormulaWindowScope published; null when there is none.
TFormFormula1*& CurrentWindow() {
  static TFormFormula1* window = nullptr;
  return window;
}

// A field's value as a number: text fields must hold a number (or nothing).
double NumberOf(db::TField& field) {
  // Text fields are trimmed and parsed: blank gives 0, " 12.5 " gives 12.5, and anything else
  // raises EConvertError naming the field.
  if (field.DataType() == db::TFieldType::String || field.DataType() == db::TFieldType::Memo) {
    const std::string text = rtl::Trim(field.AsString());
    if (text.empty()) return 0;
    const std::optional<double> value = rtl::TryStrToFloat(text);
    if (!value) throw rtl::EConvertError("'" + text + "' of field " + field.FieldName() + " is not a number");
    return *value;
  }
  return field.AsFloat();
}

// The sum of FREQUENCY over the lines of one employee, period and cycle.
double SumOfFrequency(db::TTable& lines, const engine::TTrxEng& e) {
  const std::vector<Variant> key = {Variant(e.FPeriod), Variant(e.FCycle), Variant(e.FEmpNo)};
  // A range on the three leading index fields covers all the employee's lines of the table in the
  // period and cycle, whatever their type.
  lines.SetRange(key, key);
  double sum = 0;
  db::TField& frequency = lines.FieldByName("FREQUENCY");
  for (; !lines.Eof(); lines.Next()) sum += frequency.AsFloat();
  // Cancelled so that later FindKey calls on this cursor see every line again.
  lines.CancelRange();
  return sum;
}

void SetUpTable(db::TTable& table, const char* name, const char* index) {
  table.SetTableName(name);
  table.SetIndexFieldNames(index);
}

void OpenTable(db::TTable& table) {
  if (!table.Active()) table.Open();
}

}  // namespace

// ---- The window -------------------------------------------------------------------

TFormFormula1::TFormFormula1(db::TConnection& connection)
    : tblForTrx(&connection),
      tblFormula(&connection),
      tblEmpLvtx(&connection),
      tblLeaveSet(&connection),
      tblEmpServ(&connection),
      tblAllowLines(&connection),
      tblAbsentLines(&connection),
      tblNplDayLines(&connection),
      tblNplHourLines(&connection),
      tblShiftLines(&connection),
      tblOtLines(&connection),
      tblHeaders(&connection),
      tblAdvance(&connection) {
  DCScripter1.Limits().MaxSteps = StepBudget;
  SetUpTable(tblForTrx, "FORTRX", "USERID");
  SetUpTable(tblFormula, "FORMULA", "FIELD");
  SetUpTable(tblEmpLvtx, "EMP_LVTX", "FIN_PERIOD;EMPCODE;LEAVE_CODE;YEAR;MONTH");
  SetUpTable(tblLeaveSet, "LEAVESET", "PERIOD");
  SetUpTable(tblEmpServ, "EMPSERV", "EMP_NO;USERID");
  SetUpTable(tblAllowLines, "P_DTRXAW", "PERIOD;CYCLE;EMPCODE;ALLW_DED_CODE;NO");
  SetUpTable(tblAbsentLines, "P_DTRXAS", "PERIOD;CYCLE;EMPCODE;ABSENT_TYPE");
  SetUpTable(tblNplDayLines, "P_DTRXND", "PERIOD;CYCLE;EMPCODE;NPL_DAY_TYPE");
  SetUpTable(tblNplHourLines, "P_DTRXNH", "PERIOD;CYCLE;EMPCODE;NPL_HOUR_TYPE");
  SetUpTable(tblShiftLines, "P_DTRXSF", "PERIOD;CYCLE;EMPCODE;SHIFT_STATUS");
  SetUpTable(tblOtLines, "P_DTRXOT", "PERIOD;CYCLE;EMPCODE;OTTYPE");
  SetUpTable(tblHeaders, "P_HTRX", "EMPCODE;PERIOD;CYCLE");
  SetUpTable(tblAdvance, "ADVANCE", "ALLW_DED_CODE");
}

TFormFormula1::~TFormFormula1() {
  // Cancels an unposted edit or insert, such as an appended FORTRX row, before closing; errors are
  // swallowed table by table.
  for (db::TTable* table :
       {&tblAdvance, &tblHeaders, &tblOtLines, &tblShiftLines, &tblNplHourLines, &tblNplDayLines, &tblAbsentLines,
        &tblAllowLines, &tblEmpServ, &tblLeaveSet, &tblEmpLvtx, &tblFormula, &tblForTrx}) {
    try {
      if (table->State() == db::TDataSetState::Edit || table->State() == db::TDataSetState::Insert) table->Cancel();
      table->Close();
    } catch (...) {
      // Freeing the window never fails.
    }
  }
}

std::string TFormFormula1::ScriptText() const {
  std::string text;
  // Each line is joined with CR LF after it, the last one included.
  for (const std::string& line : MemoScript) text += line + "\r\n";
  return text;
}

// ---- Amounts of codes --------------------------------------------------------------

std::string TFormFormula1::AllowanceAmount(engine::TTrxEng& e, const std::string& code) {
  OpenTable(tblAllowLines);
  // The key fills four of the five index fields, so the first line of the code by NO is found.
  if (!tblAllowLines.FindKey({Variant(e.FPeriod), Variant(e.FCycle), Variant(e.FEmpNo), Variant(code)})) return "0.00";
  return rtl::FormatFloat("#0.00", tblAllowLines.FieldByName("AMOUNT").AsCurrency().ToDouble());
}

std::string TFormFormula1::TranslateFormula(engine::TTrxEng& e, const std::string& mode, const std::string& text) {
  TAmounts amounts;
  return Translate(e, mode, text, amounts);
}

std::string TFormFormula1::Translate(engine::TTrxEng& e, const std::string& mode, const std::string& text,
                                     TAmounts& amounts) {
  // Each code is looked up once per script, however often it is written.
  return TranslateText(mode, text, [&](const std::string& code) {
    auto found = amounts.find(code);
    // amounts belongs to the caller, so one evaluation looks each code up only once across all its
    // lines.
    if (found == amounts.end()) found = amounts.emplace(code, AllowanceAmount(e, code)).first;
    return found->second;
  });
}

// ---- Evaluation ----------------------------------------------------------------------

void TFormFormula1::ReportFailure(engine::TTrxEng& e, const std::string& code, const std::string& message) {
  std::string script = ScriptText();
  // A 5000-character script shows its first 2000 characters, then "... (5000 characters)".
  if (script.size() > ShownScriptLength)
    script = script.substr(0, ShownScriptLength) + "\r\n... (" + std::to_string(script.size()) + " characters)";
  ui::Toolkit().MessageBox("Advance Formula Error : \r\n" + message + "\r\n" + script, "", ui::TMsgKind::Error,
                           ui::TMsgButtons::Ok);
  // An unattended run shows no box: the error list keeps the failure.
  e.LogError(e.EmployeeMessage("Formula error in " + code + ": " + message));
}

std::string TFormFormula1::EvaluateFormula(engine::TTrxEng& e, const std::string& kind) {
  std::string result = "0.00";
  // Both buffers are emptied so that no lines of the previous evaluation remain; a formula refused
  // as too long is therefore reported with no script.
  MemoScript.clear();
  DCScripter1.Clear();
  const std::size_t maxLength = DCScripter1.Limits().MaxSourceLength;
  std::string code;
  std::string tooLong;
  TAmounts amounts;
  if (kind != "ADVANCE") {
    // The user formula comes from the code query's current row, which the caller must already have
    // positioned.
    db::TDataSet& codes = e.Cat().qryAllwCode;
    code = rtl::TrimRight(codes.FieldByName("ALLOW_CODE").AsString());
    const std::string formula = codes.FieldByName("ACTUAL_FORMULA").AsString();
    if (formula.size() > maxLength) {
      tooLong = std::to_string(formula.size());
    } else {
      MemoScript = {"function GetValue: String; ", "begin ", "Result := " + Translate(e, "F", formula, amounts),
                    "end;"};
    }
  } else {
    // The code comes from the catalogue's current P_DTRXAW line, and its script from ADVANCE
    // through the window's own cursor.
    code = rtl::TrimRight(e.Cat().tblDtrxAW.FieldByName("ALLW_DED_CODE").AsString());
    OpenTable(tblAdvance);
    if (tblAdvance.FindKey({Variant(code)})) {
      const std::string memo = tblAdvance.FieldByName("MEMO").AsString();
      if (memo.size() > maxLength) {
        tooLong = std::to_string(memo.size());
      } else {
        MemoScript.push_back("function GetValue: String;");
        // Each memo line is translated on its own with "[code]" marks; a code with no ADVANCE row
        // leaves the script empty.
        for (const std::string& line : ScriptLines(memo)) MemoScript.push_back(Translate(e, "T", line, amounts));
      }
    }
  }
  if (!tooLong.empty()) {
    // Refused before it is translated: no text of that size goes near the script component.
    ReportFailure(
        e, code, "Formula too long: " + tooLong + " characters; at most " + std::to_string(maxLength) + " are allowed");
    return result;
  }
  for (const std::string& line : MemoScript) DCScripter1.AddLine(line);
  // This applies only before the window's first fill: the variables then come from the user's
  // stored FORTRX row, or are all empty, and later fills rebind them themselves.
  if (!FValuesBound) BindVariablesOfUser(e.Cat().RunParameters().UserId);
  try {
    const std::string value = DCScripter1.CallFunction("GetValue").AsString();
    const std::string problem = FormulaResultProblem(value);
    // A blank, non-numeric or out-of-range value is raised here so that the catch below reports it
    // and "0.00" is returned.
    if (!problem.empty()) throw rtl::EScriptError(problem);
    result = value;
  } catch (const rtl::EPayrunError& error) {
    // Syntax, run time, the step budget, or a value that is no amount.
    ReportFailure(e, code, error.what());
  }
  return result;
}

// ---- Formula variables ---------------------------------------------------------------

void TFormFormula1::OpenTables() {
  OpenTable(tblForTrx);
  OpenTable(tblFormula);
  // FORTRX and FORMULA open once, while the leave tables are refreshed on every fill so that
  // current leave data is read.
  for (db::TTable* table : {&tblEmpLvtx, &tblLeaveSet}) {
    if (table->Active()) {
      table->Refresh();
    } else {
      table->Open();
    }
  }
}

void TFormFormula1::BindVariables() {
  for (const auto& field : tblForTrx.Fields()) {
    if (rtl::SameText(field->FieldName(), "USERID")) continue;
    Variant value = field->AsVariant();
    // Null fields bind as an empty string for string fields and as a default Currency otherwise,
    // so each variable has a typed value.
    if (value.IsNull())
      value = field->DataType() == db::TFieldType::String ? Variant(std::string()) : Variant(rtl::Currency());
    DCScripter1.SetValue(field->FieldName(), value);
  }
  FValuesBound = true;
}

void TFormFormula1::BindVariablesOfUser(const std::string& user) {
  OpenTable(tblForTrx);
  if (tblForTrx.FindKey({Variant(user)})) {
    BindVariables();
    return;
  }
  // No row yet: every variable is empty.
  for (const auto& field : tblForTrx.Fields()) {
    if (rtl::SameText(field->FieldName(), "USERID")) continue;
    DCScripter1.SetValue(field->FieldName(), field->DataType() == db::TFieldType::String ? Variant(std::string())
                                                                                         : Variant(rtl::Currency()));
  }
  FValuesBound = true;
}

namespace {

// What one FORMULA row writes, over the engine, the catalogue and the
// window's cursors.
class TVariableWriter {
 public:
  TVariableWriter(TFormFormula1& w, engine::TTrxEng& e, const std::string& user) : W(w), E(e), User(user) {}

  // key is f upper-cased for matching, while f itself goes into the lookups; a TABLE not handled
  // here leaves v as it is.
  void Write(const std::string& table, const std::string& f, db::TField& v) {
    const std::string key = rtl::UpperCase(f);
    catalogue::TPayMod& cat = E.Cat();
    if (table == "P_DTRXAW") {
      // The P_DTRXAW, P_DTRXAS, P_DTRXNH and non-RATE P_DTRXND branches add to v, so two FORMULA
      // rows writing A01 from amounts 100 and 50 leave 150; the other branches overwrite v, or
      // leave it when nothing is found.
      if (Opened(W.tblAllowLines).FindKey({Variant(E.FPeriod), Variant(E.FCycle), Variant(E.FEmpNo), Variant(f)}))
        v.SetAsFloat(Current(v) + W.tblAllowLines.FieldByName("AMOUNT").AsFloat());
    } else if (table == "P_DTRXAS") {
      v.SetAsFloat(Current(v) + SumOfFrequency(Opened(W.tblAbsentLines), E));
    } else if (table == "P_DTRXND") {
      if (key == "RATE") {
        // The line the no-pay day table stands on.
        db::TTable& lines = cat.tblDtrxND;
        // Read from the catalogue's own no-pay day cursor, not the window's; 0 when that cursor is
        // closed or empty.
        v.SetAsFloat(lines.Active() && !lines.IsEmpty() ? lines.FieldByName("RATE").AsFloat() : 0.0);
      } else {
        v.SetAsFloat(Current(v) + SumOfFrequency(Opened(W.tblNplDayLines), E));
      }
    } else if (table == "P_DTRXNH") {
      v.SetAsFloat(Current(v) + SumOfFrequency(Opened(W.tblNplHourLines), E));
    } else if (table == "P_DTRXSH") {
      // f is the fourth key field, and a missing line leaves v unchanged.
      if (Opened(W.tblShiftLines).FindKey({Variant(E.FPeriod), Variant(E.FCycle), Variant(E.FEmpNo), Variant(f)}))
        v.SetAsFloat(W.tblShiftLines.FieldByName("SHIFT_NO").AsFloat());
    } else if (table == "P_DTRXOT") {
      if (Opened(W.tblOtLines).FindKey({Variant(E.FPeriod), Variant(E.FCycle), Variant(E.FEmpNo), Variant(f)}))
        v.SetAsFloat(W.tblOtLines.FieldByName("OTHRS").AsFloat());
    } else if (table == "P_HTRX") {
      v.SetAsFloat(NumberOf(cat.tblEmpHtrx.FieldByName(f)));
    } else if (table == "EMPLOYEE") {
      Employee(key, f, v);
    } else if (table == "EMP_CLD") {
      // 1STHALF is the PAYDAY of the employee's cycle "M" header, 0 without one; 2NDHALF is that
      // of the catalogue's current header; TOTALDAY adds them, 13 and 13 giving 26.
      if (key == "1STHALF") {
        v.SetAsFloat(HeaderPayDay("M"));
      } else if (key == "2NDHALF") {
        v.SetAsFloat(cat.tblEmpHtrx.FieldByName("PAYDAY").AsFloat());
      } else if (key == "TOTALDAY") {
        v.SetAsFloat(HeaderPayDay("M") + cat.tblEmpHtrx.FieldByName("PAYDAY").AsFloat());
      }
    } else if (table == "EMPENT") {
      v.SetAsFloat(LeaveEntitlement(f));
    } else if (table == "OTH") {
      Other(key, v);
    }
  }

 private:
  TFormFormula1& W;
  engine::TTrxEng& E;
  const std::string& User;

  static db::TTable& Opened(db::TTable& table) {
    if (!table.Active()) table.Open();
    return table;
  }
  static double Current(db::TField& v) { return NumberOf(v); }

  bool FindHeader(const std::string& cycle) {
    return Opened(W.tblHeaders).FindKey({Variant(E.FEmpNo), Variant(E.FPeriod), Variant(cycle)});
  }
  double HeaderPayDay(const std::string& cycle) {
    return FindHeader(cycle) ? W.tblHeaders.FieldByName("PAYDAY").AsFloat() : 0.0;
  }

  void Employee(const std::string& key, const std::string& f, db::TField& v) {
    db::TDataSet& employee = E.Cat().qryEmp;
    // f names the employee field that holds the rate code, and its days come from RateCodeDays,
    // "3" giving 26.
    if (key == "DAYRATE_FMLR_CODE" || key == "NPLRATE_FMLR_CODE") {
      v.SetAsFloat(
          RateCodeDays(employee.FieldByName(f).AsString(), E.FFirstHalfWorkDays, E.FSecondHalfWorkDays, E.FPeriod));
    } else if (key == "TOT_WAGES" || key == "BASE_WAGE" || key == "INCREMENT") {
      // Wages come from EMPSERV for the employee and the running user; with no such row the result
      // is 0.
      const char* field = key == "TOT_WAGES" ? "NEW_SALARY" : key == "BASE_WAGE" ? "OLD_SALARY" : "INCREMENT_SALARY";
      db::TTable& serv = Opened(W.tblEmpServ);
      v.SetAsFloat(serv.FindKey({Variant(E.FEmpNo), Variant(User)}) ? serv.FieldByName(field).AsFloat() : 0.0);
    } else {
      v.SetAsFloat(NumberOf(employee.FieldByName(f)));
    }
  }

  double LeaveEntitlement(const std::string& leaveCode) {
    std::string leaveYear;
    // Relies on OpenTables having opened LEAVESET and EMP_LVTX, as FillFormulaVariables does
    // before any row is written.
    E.DataModule().LeavePeriodOf(W.tblLeaveSet, E.FPeriod, leaveYear);
    // No leave year holds the period: no entitlement.
    if (leaveYear.empty() || !W.tblLeaveSet.FindKey({Variant(leaveYear)})) return 0;
    const std::string month = LeaveMonthIndex(E.FPeriod, W.tblLeaveSet.FieldByName("START_DATE").AsDateTime());
    // The leave year fills both FIN_PERIOD and YEAR of the key.
    if (!W.tblEmpLvtx.FindKey(
            {Variant(leaveYear), Variant(E.FEmpNo), Variant(leaveCode), Variant(leaveYear), Variant(month)}))
      return 0;
    return W.tblEmpLvtx.FieldByName("TXENTITLE").AsFloat();
  }

  void Other(const std::string& key, db::TField& v) {
    if (key == "PERIOD") {
      v.SetAsString(E.FPeriod);
    } else if (key == "CYCLE") {
      v.SetAsString(E.FCycle);
    } else if (key == "BCFFEMPER" || key == "BCFFEMPEE" || key == "BTOTAL_CPF") {
      // CPF values come from the employee's "B" or "S" header of the period; without one, v is
      // left as it was.
      if (FindHeader("B")) {
        const char* field = key == "BCFFEMPER" ? "CPFEMPER" : key == "BCFFEMPEE" ? "CPFEMPEE" : "TOTAL_CPF";
        v.SetAsFloat(W.tblHeaders.FieldByName(field).AsFloat());
      }
    } else if (key == "SCFFEMPER" || key == "STOTAL_CPF") {
      if (FindHeader("S"))
        v.SetAsFloat(W.tblHeaders.FieldByName(key == "SCFFEMPER" ? "CPFEMPER" : "TOTAL_CPF").AsFloat());
    }
  }
};

}  // namespace

void TFormFormula1::FillFormulaVariables(engine::TTrxEng& e) {
  const std::string user = e.Cat().RunParameters().UserId;
  OpenTables();
  // Checked before the old row is touched, so an overlong user id leaves that row in place.
  const int userWidth = tblForTrx.FieldByName("USERID").Size();
  if (static_cast<int>(user.size()) > userWidth) {
    throw EFormulaVariableError(e.EmployeeMessage("The user id '" + user + "' is longer than the " +
                                                  std::to_string(userWidth) +
                                                  " characters of FORTRX.USERID; the formula variables cannot be "
                                                  "written."));
  }
  // The user's row is replaced, never updated.
  if (tblForTrx.FindKey({Variant(user)})) tblForTrx.Delete();
  // Appended fields begin empty, so no value of an earlier employee carries into this row.
  tblForTrx.Append();
  tblForTrx.FieldByName("USERID").SetAsString(user);

  TVariableWriter writer(*this, e, user);
  for (tblFormula.First(); !tblFormula.Eof(); tblFormula.Next()) {
    const std::string fieldText = rtl::TrimRight(tblFormula.FieldByName("FIELD").AsString());
    const std::string table = rtl::UpperCase(rtl::Trim(tblFormula.FieldByName("TABLE").AsString()));
    const std::string f = rtl::Trim(tblFormula.FieldByName("FIELDTABLE").AsString());
    try {
      // The variable is named by the three characters after the first character of FIELD; a FIELD
      // of one character or none gives an empty name, which fails the same way as USERID.
      const std::string name = fieldText.size() > 1 ? fieldText.substr(1, 3) : std::string();
      db::TField* v = name.empty() || rtl::SameText(name, "USERID") ? nullptr : tblForTrx.FindField(name);
      if (v == nullptr) throw EFormulaVariableError("FORTRX has no variable '" + name + "'");
      writer.Write(table, f, *v);
    } catch (const std::exception& error) {
      // A failing row drops the appended row before the error is raised again, naming the row and
      // the employee.
      tblForTrx.Cancel();
      throw EFormulaVariableError(e.EmployeeMessage("Formula variable " + fieldText + " (TABLE " + table +
                                                    ", FIELDTABLE " + f + "): " + error.what()));
    }
  }
  // A70, when present, is set to zero after every FORMULA row has been written, so no row leaves a
  // value there.
  if (db::TField* last = tblForTrx.FindField("A70")) last->SetAsFloat(0);
  tblForTrx.Post();
  // Binding after the post hands the script the values just written.
  BindVariables();
}

// ---- The window of the pay run window ---------------------------------------------------

TFormFormula1* FormFormula1() { return CurrentWindow(); }

TFormulaWindowScope::TFormulaWindowScope(db::TConnection& connection)
    : FWindow(std::make_unique<TFormFormula1>(connection)), FPrevious(CurrentWindow()) {
  CurrentWindow() = FWindow.get();
}

TFormulaWindowScope::~TFormulaWindowScope() {
  // Restores the previous window only while this scope's window is still published, so a later
  // scope that took over stays published.
  if (CurrentWindow() == FWindow.get()) CurrentWindow() = FPrevious;
  FWindow.reset();
}

}  // namespace payrun::formula
