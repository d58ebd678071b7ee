#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/Table.h"
#include "platform/rtl/Exceptions.h"
#include "platform/script/Scripter.h"

namespace payrun::engine {
class TTrxEng;
}

namespace payrun::formula {

// A FORMULA row that cannot be carried out: it names a field its source
// does not have, a variable FORTRX does not have, or a value its variable
// cannot hold. The message names the row. It stops the employee's
// calculation, which the driver rolls back.
class EFormulaVariableError : public platform::rtl::EPayrunError {
 public:
  using EPayrunError::EPayrunError;
};

// The user formula window: never shown, it hosts the script component, the
// script buffer and the tables of the formula variables. One lives with
// every pay run window (TFormulaWindowScope); the engine reaches it through
// the steps InstallFormulaSteps puts into its seams.
//
// Formula texts read the variables of the user's FORTRX row as values of
// their field names: A01 to A70, B01 to B10. FillFormulaVariables writes
// the row for the engine's employee and hands the same values to the script
// component; nothing else of the world is visible to a formula (no file,
// process, network or database access), and a formula runs for at most
// StepBudget steps.
//
// The window reads the engine's values (employee, period, cycle, work days)
// and the catalogue's current rows (pay header, employee, the code of the
// line), and looks up lines, headers and advance formulas through cursors
// of its own, so the engine's datasets stay where they are.
class TFormFormula1 {
 public:
  // Steps one formula evaluation may take.
  static constexpr std::int64_t StepBudget = 100000;
  // Characters of a script shown in the error box.
  static constexpr std::size_t ShownScriptLength = 2000;

  explicit TFormFormula1(platform::db::TConnection& connection);
  ~TFormFormula1();
  TFormFormula1(const TFormFormula1&) = delete;
  TFormFormula1& operator=(const TFormFormula1&) = delete;

  // ---- Components ----------------------------------------------------------
  platform::script::TScripter DCScripter1;
  // The script buffer: the lines of the last evaluated script.
  std::vector<std::string> MemoScript;
  platform::db::TTable tblForTrx;    // FORTRX, index USERID
  platform::db::TTable tblFormula;   // FORMULA, index FIELD
  platform::db::TTable tblEmpLvtx;   // EMP_LVTX, FIN_PERIOD;EMPCODE;LEAVE_CODE;YEAR;MONTH
  platform::db::TTable tblLeaveSet;  // LEAVESET, index PERIOD
  platform::db::TTable tblEmpServ;   // EMPSERV, index EMP_NO;USERID
  // The window's own cursors on the pay lines, headers and advance formulas.
  platform::db::TTable tblAllowLines;  // P_DTRXAW, PERIOD;CYCLE;EMPCODE;ALLW_DED_CODE;NO
  platform::db::TTable tblAbsentLines, tblNplDayLines, tblNplHourLines;
  platform::db::TTable tblShiftLines, tblOtLines;
  platform::db::TTable tblHeaders;  // P_HTRX, EMPCODE;PERIOD;CYCLE
  platform::db::TTable tblAdvance;  // ADVANCE, ALLW_DED_CODE

  // ---- Services of the engine ------------------------------------------------
  // Mode "F": codes between "<" and ">" become amounts; mode "T": between
  // "[" and "]". The amount is the AMOUNT of the employee's first line of
  // the code in the engine's period and cycle, "#0.00"; "0.00" without one.
  std::string TranslateFormula(engine::TTrxEng& e, const std::string& mode, const std::string& text);
  // The value of the formula of the line the engine works on, as text:
  // kind "ADVANCE" the advance formula of the line's code, else the user
  // formula of the code table's current row. A formula that fails gives
  // "0.00", a message box and an entry in the engine's error list.
  std::string EvaluateFormula(engine::TTrxEng& e, const std::string& kind);
  // Rewrites the user's FORTRX row for the engine's employee.
  void FillFormulaVariables(engine::TTrxEng& e);

  // The script buffer as one text, a line break after each line.
  std::string ScriptText() const;

 private:
  bool FValuesBound = false;
  using TAmounts = std::unordered_map<std::string, std::string>;

  std::string Translate(engine::TTrxEng& e, const std::string& mode, const std::string& text, TAmounts& amounts);

  void OpenTables();
  void BindVariables();
  void BindVariablesOfUser(const std::string& user);
  std::string AllowanceAmount(engine::TTrxEng& e, const std::string& code);
  void ReportFailure(engine::TTrxEng& e, const std::string& code, const std::string& message);
};

// The window of the current pay run window; null outside one.
TFormFormula1* FormFormula1();

// Creates the formula window on the company connection and publishes it as
// FormFormula1() for as long as the scope lives; the reference is cleared
// (the one before restored) and the window freed when the scope ends.
class TFormulaWindowScope {
 public:
  explicit TFormulaWindowScope(platform::db::TConnection& connection);
  ~TFormulaWindowScope();
  TFormulaWindowScope(const TFormulaWindowScope&) = delete;
  TFormulaWindowScope& operator=(const TFormulaWindowScope&) = delete;

  TFormFormula1& Window() { return *FWindow; }

 private:
  std::unique_ptr<TFormFormula1> FWindow;
  TFormFormula1* FPrevious;
};

}  // namespace payrun::formula
