/*
 * Splits the employee's nett wage over bank, cash and cheque and writes the three amounts to the
 * pay header. SplitPayment opens the year-to-date record and reads the payment mode code from
 * GRP_C_SHIFT. When the code is not a fixed choice, it counts the employee's payment account rows
 * first. The split itself is left to SplitNett, which touches no table. The step throws when the
 * three amounts do not add up to nett.
 */
#include "engine/PaymentSplit.h"

#include <memory>

#include "engine/YearToDate.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/rtl/Exceptions.h"

namespace payrun::engine {

namespace db = platform::db;
using platform::rtl::Variant;

std::string PaymentModeOf(const TAccountCounts& c) {
  // An employee with no account rows, or with rows of more than one kind, is paid by bank.
  if (c.Cash > 0 && c.Cheque == 0 && c.Bank == 0) return "CASH";
  if (c.Cheque > 0 && c.Cash == 0 && c.Bank == 0) return "CHEQ";
  return "BANK";
}

TSplitResult SplitNett(Currency nett, const std::string& code, const TPaymentAmounts& entered,
                       const std::string& mode) {
  TSplitResult r;
  r.Code = code;
  TPaymentAmounts& a = r.Amounts;
  if (code == "0") {
    a.Bank = nett;
  } else if (code == "1") {
    a.Cheque = nett;
  } else if (code == "2") {
    a.Cash = nett;
  } else if (code == "3" || code == "4") {
    a.Cash = entered.Cash;
    a.Cheque = entered.Cheque;
    // E.g. nett 1000, cash 200 and cheque 300 give bank 500; a CASH or CHEQ mode then moves that
    // 500 into cash or cheque.
    a.Bank = nett - a.Cash - a.Cheque;
    if (mode == "CASH") {
      a.Cash += a.Bank;
      a.Bank = Currency();
    } else if (mode == "CHEQ") {
      a.Cheque += a.Bank;
      a.Bank = Currency();
    }
  } else if (mode == "CASH") {
    a.Cash = nett;
    r.Code = "2";
  } else if (mode == "CHEQ") {
    a.Cheque = nett;
    r.Code = "1";
  } else {
    a.Bank = nett;
    r.Code = "0";
  }
  // The whole nett moves, not only the remainder. Nett 1000 with cash 600 and cheque 500 leaves
  // bank −100, so cheque becomes 1000 and cash and bank become 0.
  if (nett > Currency() && a.Bank < Currency()) {
    if (a.Cheque != Currency()) {
      a = {Currency(), Currency(), nett};
    } else if (a.Cash != Currency()) {
      a = {Currency(), nett, Currency()};
    }
  }
  return r;
}

namespace {

struct TSplitFields {
  explicit TSplitFields(TTrxEng& e)
      : Accounts(e.Cat().tblEmpBank),
        EMP_CODE(e.Field(e.Cat().tblEmpBank, "EMP_BNK", "EMP_CODE")),
        BANK_ID(e.Field(e.Cat().tblEmpBank, "EMP_BNK", "BANK_ID")),
        NETT_WAGE(e.Field(e.Cat().tblEmpHtrx, "P_HTRX", "NETT_WAGE")),
        BANKAMT(e.Field(e.Cat().tblEmpHtrx, "P_HTRX", "BANKAMT")),
        CASHAMT(e.Field(e.Cat().tblEmpHtrx, "P_HTRX", "CASHAMT")),
        CHEQAMT(e.Field(e.Cat().tblEmpHtrx, "P_HTRX", "CHEQAMT")),
        GRP_C_SHIFT(e.Field(e.Cat().tblEmpYTD, "YTDEMPL", "GRP_C_SHIFT")) {}
  db::TTable& Accounts;
  TFieldHandle &EMP_CODE, &BANK_ID, &NETT_WAGE, &BANKAMT, &CASHAMT, &CHEQAMT, &GRP_C_SHIFT;
};

std::string PaymentMode(TTrxEng& e, TSplitFields& f) {
  if (!f.Accounts.Active()) return "BANK";
  TAccountCounts counts;
  // Starting from the nearest key, only the consecutive rows whose EMP_CODE is the employee's are
  // counted.
  f.Accounts.FindNearest({Variant(e.FEmpNo)});
  for (; !f.Accounts.Eof() && f.EMP_CODE().AsString() == e.FEmpNo; f.Accounts.Next()) {
    const std::string id = f.BANK_ID().AsString();
    if (id == "CASH")
      ++counts.Cash;
    else if (id == "CHEQ")
      ++counts.Cheque;
    else
      ++counts.Bank;
  }
  return PaymentModeOf(counts);
}

void SplitPayment(TTrxEng& e, TSplitFields& f) {
  // GRP_C_SHIFT lives on the year-to-date record, so the record must be opened before the code is
  // read.
  OpenYearToDate(e);
  const std::string code = f.GRP_C_SHIFT().AsString();
  const Currency nett = f.NETT_WAGE().AsCurrency();
  const TPaymentAmounts entered{Currency(), f.CASHAMT().AsCurrency(), f.CHEQAMT().AsCurrency()};
  const bool chosen = code == "0" || code == "1" || code == "2";
  // Codes 0 to 2 fix the split, so the account rows are not read.
  const std::string mode = chosen ? "BANK" : PaymentMode(e, f);
  const TSplitResult r = SplitNett(nett, code, entered, mode);
  f.BANKAMT().SetAsCurrency(r.Amounts.Bank);
  f.CASHAMT().SetAsCurrency(r.Amounts.Cash);
  f.CHEQAMT().SetAsCurrency(r.Amounts.Cheque);
  // Only a code chosen from the mode is written back.
  if (r.Code != code) f.GRP_C_SHIFT().SetAsString(r.Code);
  if (r.Amounts.Bank + r.Amounts.Cash + r.Amounts.Cheque != nett)
    throw platform::rtl::EPayrunError("Employee# " + e.FEmpNo + " Bank/Cash/Cheque amount not equal to nett wage.");
}

}  // namespace

void InstallPaymentSplitSteps(TTrxEng& engine) {
  auto fields = std::make_shared<TSplitFields>(engine);
  engine.Steps.SplitPayment = [fields](TTrxEng& e) { SplitPayment(e, *fields); };
}

}  // namespace payrun::engine
