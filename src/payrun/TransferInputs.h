#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/TrxEng.h"
#include "payrun/Switches.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/rtl/Exceptions.h"

namespace payrun::front {

// The person confirmed "Terminate processing?" while the inputs of an
// employee were being applied.
class ERunCancelled : public platform::rtl::EPayrunError {
 public:
  using EPayrunError::EPayrunError;
};

// The values of the run that the transfer reads, and the transfer marker it
// moves from one employee to the next.
struct TTransferRun {
  std::string RunUser;
  std::string RunMode;
  std::string Operation;
  TInputSwitches Switches;
  // Written to NO of the allowance lines the transfer creates, so that a
  // later transfer finds and replaces them.
  int Marker = -777;
  // The marker holds the ID of the last employee's recurring allowance
  // record (PRORATE_SP_RUN); such a marker is never used to clean the next
  // employee.
  bool MarkerFromRecurring = false;
};

// Writes the period's inputs of the engine's current employee (FEmpNo,
// FPeriod, FCycle) into the lines of the pay header the catalogue stands on:
// the transfer detail rows (TABLE_REF) of every run but the batch run, and
// the batch summaries (OTSHIFTREST, ALLOW_TRX) of the batch run.
//
// Every write happens inside the employee's transaction (the driver's);
// information messages for the person are held back (Notices) so that no
// window waits for a person while the transaction holds the write lock.
class TTransferInputs {
 public:
  // batchSummary and allowanceRows are the pay run window's two batch
  // queries (their texts are set by the window).
  TTransferInputs(engine::TTrxEng& engine, TTransferRun& run, platform::db::TQuery& batchSummary,
                  platform::db::TQuery& allowanceRows);

  // ---- Transfer detail rows -------------------------------------------------------
  // Reads once per run which transfer detail rows of the run user hold a
  // VALUE that is not a number (the database keeps such text as it was
  // written, and a money field would read it as 0); applying such a row
  // raises an error naming the employee and the value.
  void FindNonNumericValues(platform::db::TConnection& connection);
  // Shows the progress of the employee's rows (the window takes the
  // person's keys here, before the employee's transaction begins); raises
  // ERunCancelled when the person has stopped the run.
  void ShowRowsProgress();
  // Cleans the header's allowance lines and applies the employee's rows in
  // index order. Inside the employee's transaction: the progress window
  // advances without waiting for anyone, and a run stopped by the person
  // raises ERunCancelled.
  void ApplyTransferRows();
  // Whether the person has stopped the run in the progress window.
  static bool Cancelled();
  // Sets a header field to the value; "PAYDAY" also sets BASIC by pay type.
  // A key field (PERIOD, CYCLE, EMPCODE) or a field the header does not
  // have is refused with an error naming the employee and the field.
  void SetHeaderField(const std::string& field, platform::rtl::Currency value);
  // The allowance line of the row's code: the first line of that code, or a
  // new one carrying the marker.
  void TransferAllowanceRow(const std::string& code, platform::rtl::Currency value, const platform::db::TField* frequency,
                            const platform::db::TField* rate);
  // Sets the quantity of the header's line of that type; a missing line is
  // not created, and a non-zero value dropped for that reason goes to the
  // error list.
  void SetLineQuantity(const std::string& table, const std::string& type, double value);

  // ---- Imported year-to-date lines ("YTD_IMPORT") -----------------------------------
  void ImportOvertimeLine(const std::string& type, platform::rtl::Currency value);
  void ImportShiftLine(const std::string& type, platform::rtl::Currency value);
  void ImportRestDayLine(const std::string& type, platform::rtl::Currency value);
  void ImportAbsenceLine(const std::string& type, platform::rtl::Currency value);
  void ImportNplDayLine(const std::string& type, platform::rtl::Currency value);

  // ---- Batch summaries ----------------------------------------------------------------
  // Opens the two batch queries for the employee; whether there is any batch input.
  bool OpenBatchInputs();
  // Writes the open summaries into the header's lines, as the switches allow.
  void TransferBatchInputs();
  // Replaces the header's batch allowance lines (NO -999) by the ALLOW_TRX rows.
  void TransferAllowanceTrx();

  // Information messages of the employee, taken out (the driver shows them
  // once the employee's transaction has ended).
  std::vector<std::string> TakeNotices();

 private:
  struct TLineTable {
    const char* Name;
    platform::db::TTable* Table;
    const char* TypeField;
    const char* QuantityField;
  };
  const TLineTable* LineTable(const std::string& name);
  // Positions the header's line of the type; false when there is none.
  bool FindLine(platform::db::TTable& lines, const platform::rtl::Variant& type);
  void CleanAllowanceLines();
  void DroppedValue(const std::string& table, const std::string& type, double value);
  // Edits the found import line and sets PERIOD, EMPCODE, CYCLE from the engine.
  bool BeginImportLine(platform::db::TTable& lines, const platform::rtl::Variant& type, const std::string& table,
                       platform::rtl::Currency value);
  // The parameter table on its first row, then on (year, type) when found.
  void LocateParameter(platform::db::TTable& parameters, const char* typeField, const platform::rtl::Variant& type);
  std::string TextOf(platform::db::TTable& table, const char* field);
  std::string EmployeeMessage(const std::string& text) const { return FEngine.EmployeeMessage(text); }
  platform::rtl::Variant IntegerType(const std::string& type, const std::string& table);

  engine::TTrxEng& FEngine;
  catalogue::TPayMod& FCat;
  TTransferRun& FRun;
  platform::db::TQuery& FBatchSummary;
  platform::db::TQuery& FAllowanceRows;
  std::vector<TLineTable> FLineTables;
  std::vector<std::string> FNotices;
  // (employee, table, field) -> the text of a VALUE that is not a number.
  std::map<std::tuple<std::string, std::string, std::string>, std::string> FNonNumeric;
};

}  // namespace payrun::front
