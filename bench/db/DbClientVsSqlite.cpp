// The database client against SQLite used directly, side by side in one
// program: the same database file, tables, indexes and settings, and for
// SQLite the prepared statements a hand-written program would use. Each
// operation prints the time per operation of both and the ratio
// client / SQLite; the employee-shaped transaction prints employees per
// second.
//
//   db_client_vs_sqlite [EMPLOYEES [OPERATION]]
//
// EMPLOYEES defaults to 10000; OPERATION (part of an operation's name)
// runs only the operations whose names contain it.
//
// Tables: EMP (one row per employee, key EMP_NO), LINES (three rows per
// employee, key EMP_NO, CODE), PAY (written by the runs, key EMP_NO,
// PERIOD, CODE). The employee transaction does what a pay run does per
// employee: 40 lookups, 20 find-and-update, 35 three-row ranges, 3
// inserts, commit.

#include <sqlite3.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

namespace {

using namespace payrun::platform::db;
using payrun::platform::rtl::Currency;
using payrun::platform::rtl::Variant;

const char* const LineCodes[] = {"ALW", "BON", "DED"};

std::string EmpNo(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "E%07d", n);
  return buf;
}

const TTableDef Emp{"EMP",
                    {{"EMP_NO", TFieldType::String, 12},
                     {"EMP_NAME", TFieldType::String, 40},
                     {"BASIC", TFieldType::Money, 0},
                     {"DEPT", TFieldType::String, 8},
                     {"JOINED", TFieldType::Date, 0},
                     {"RATE", TFieldType::Double, 0}},
                    {{"PRIMARY", {"EMP_NO"}, true}}};
const TTableDef Lines{"LINES",
                      {{"EMP_NO", TFieldType::String, 12},
                       {"CODE", TFieldType::String, 8},
                       {"AMOUNT", TFieldType::Money, 0},
                       {"QTY", TFieldType::Double, 0}},
                      {{"PRIMARY", {"EMP_NO", "CODE"}, true}}};
const TTableDef Pay{"PAY",
                    {{"EMP_NO", TFieldType::String, 12},
                     {"PERIOD", TFieldType::String, 6},
                     {"CODE", TFieldType::String, 8},
                     {"AMOUNT", TFieldType::Money, 0}},
                    {{"PRIMARY", {"EMP_NO", "PERIOD", "CODE"}, true}}};

// Processor time of the process: the machine may be shared, and time spent
// waiting for a processor would blur the comparison.
double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Seconds(const std::function<void()>& run) {
  double start = CpuSeconds();
  run();
  return CpuSeconds() - start;
}

void Check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
}

// SQLite used directly: one connection, statements prepared once.
class TRaw {
 public:
  explicit TRaw(const std::string& file) {
    Check(sqlite3_open_v2(file.c_str(), &FDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr), FDb);
    // The client's settings (SqliteDriver.cpp).
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=NORMAL");
    Exec("PRAGMA mmap_size=0");
    Exec("PRAGMA cache_size=-32768");
    Lookup = Prepare("SELECT rowid, EMP_NO, EMP_NAME, BASIC, DEPT, JOINED, RATE FROM EMP WHERE EMP_NO = ?1");
    Range = Prepare(
        "SELECT rowid, EMP_NO, CODE, AMOUNT, QTY FROM LINES WHERE EMP_NO >= ?1 AND EMP_NO <= ?2 ORDER BY EMP_NO, CODE");
    Line = Prepare("SELECT rowid, EMP_NO, CODE, AMOUNT, QTY FROM LINES WHERE EMP_NO = ?1 AND CODE = ?2");
    Update = Prepare("UPDATE LINES SET AMOUNT = ?1 WHERE rowid = ?2");
    Insert = Prepare("INSERT INTO PAY (EMP_NO, PERIOD, CODE, AMOUNT) VALUES (?1, ?2, ?3, ?4)");
  }
  ~TRaw() {
    for (sqlite3_stmt* s : {Lookup, Range, Line, Update, Insert}) sqlite3_finalize(s);
    sqlite3_close_v2(FDb);
  }
  void Exec(const char* sql) { Check(sqlite3_exec(FDb, sql, nullptr, nullptr, nullptr), FDb); }
  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    Check(sqlite3_prepare_v3(FDb, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr), FDb);
    return s;
  }
  static void Text(sqlite3_stmt* s, int i, const std::string& v) {
    sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }

  double FindEmployee(const std::string& emp) {
    Text(Lookup, 1, emp);
    double v = 0;
    if (sqlite3_step(Lookup) == SQLITE_ROW)
      v = sqlite3_column_double(Lookup, 3) + static_cast<double>(sqlite3_column_bytes(Lookup, 2));
    sqlite3_reset(Lookup);
    return v;
  }
  double WalkLines(const std::string& from, const std::string& to, int& rows) {
    Text(Range, 1, from);
    Text(Range, 2, to);
    double v = 0;
    while (sqlite3_step(Range) == SQLITE_ROW) {
      v += sqlite3_column_double(Range, 3);
      ++rows;
    }
    sqlite3_reset(Range);
    return v;
  }
  void UpdateLine(const std::string& emp, const char* code) {
    Text(Line, 1, emp);
    sqlite3_bind_text(Line, 2, code, -1, SQLITE_STATIC);
    if (sqlite3_step(Line) == SQLITE_ROW) {
      sqlite3_int64 rowId = sqlite3_column_int64(Line, 0);
      double amount = sqlite3_column_double(Line, 3);
      sqlite3_reset(Line);
      sqlite3_bind_double(Update, 1, amount + 1);
      sqlite3_bind_int64(Update, 2, rowId);
      Check(sqlite3_step(Update), FDb);
      sqlite3_reset(Update);
    } else {
      sqlite3_reset(Line);
    }
  }
  void InsertPay(const std::string& emp, const std::string& period, const char* code) {
    Text(Insert, 1, emp);
    Text(Insert, 2, period);
    sqlite3_bind_text(Insert, 3, code, -1, SQLITE_STATIC);
    sqlite3_bind_double(Insert, 4, 12.5);
    Check(sqlite3_step(Insert), FDb);
    sqlite3_reset(Insert);
  }

  sqlite3* FDb = nullptr;
  sqlite3_stmt *Lookup, *Range, *Line, *Update, *Insert;
};

// The same work through the client.
class TClient {
 public:
  explicit TClient(TConnection& c) : C(c), EmpT(&c), LinesT(&c), LinesU(&c), PayT(&c) {
    EmpT.SetTableName("EMP");
    EmpT.SetIndexName("PRIMARY");
    EmpT.Open();
    LinesT.SetTableName("LINES");
    LinesT.SetIndexName("PRIMARY");
    LinesT.Open();
    LinesU.SetTableName("LINES");
    LinesU.SetIndexName("PRIMARY");
    LinesU.Open();
    PayT.SetTableName("PAY");
    PayT.Open();
    Basic = &EmpT.FieldByName("BASIC");
    Name = &EmpT.FieldByName("EMP_NAME");
    Amount = &LinesT.FieldByName("AMOUNT");
    UAmount = &LinesU.FieldByName("AMOUNT");
    PEmp = &PayT.FieldByName("EMP_NO");
    PPeriod = &PayT.FieldByName("PERIOD");
    PCode = &PayT.FieldByName("CODE");
    PAmount = &PayT.FieldByName("AMOUNT");
  }

  double FindEmployee(const std::string& emp) {
    if (!EmpT.FindKey({Variant(emp)})) return 0;
    return Basic->AsFloat() + static_cast<double>(Name->AsString().size());
  }
  double WalkLines(const std::string& from, const std::string& to, int& rows) {
    LinesT.SetRange({Variant(from)}, {Variant(to)});
    double v = 0;
    for (; !LinesT.Eof(); LinesT.Next()) {
      v += Amount->AsFloat();
      ++rows;
    }
    return v;
  }
  void UpdateLine(const std::string& emp, const char* code) {
    if (!LinesU.FindKey({Variant(emp), Variant(code)})) return;
    LinesU.Edit();
    UAmount->SetAsFloat(UAmount->AsFloat() + 1);
    LinesU.Post();
  }
  void InsertPay(const std::string& emp, const std::string& period, const char* code) {
    PayT.Append();
    PEmp->SetAsString(emp);
    PPeriod->SetAsString(period);
    PCode->SetAsString(code);
    PAmount->SetAsFloat(12.5);
    PayT.Post();
  }

  TConnection& C;
  TTable EmpT, LinesT, LinesU, PayT;
  TField *Basic, *Name, *Amount, *UAmount, *PEmp, *PPeriod, *PCode, *PAmount;
};

void Build(TConnection& c, int employees) {
  c.EnsureTable(Emp);
  c.EnsureTable(Lines);
  c.EnsureTable(Pay);
  c.BeginTransaction();
  TQuery emp(&c), line(&c);
  emp.SQL().Add(
      "INSERT INTO EMP (EMP_NO, EMP_NAME, BASIC, DEPT, JOINED, RATE) VALUES (:E, :N, :B, 'D01', '2020-01-15', 1.5)");
  line.SQL().Add("INSERT INTO LINES (EMP_NO, CODE, AMOUNT, QTY) VALUES (:E, :C, :A, 1)");
  for (int i = 0; i < employees; ++i) {
    std::string e = EmpNo(i);
    emp.ParamByName("E").SetAsString(e);
    emp.ParamByName("N").SetAsString("Employee number " + std::to_string(i));
    emp.ParamByName("B").SetAsFloat(2000 + i % 5000);
    emp.ExecSQL();
    for (const char* code : LineCodes) {
      line.ParamByName("E").SetAsString(e);
      line.ParamByName("C").SetAsString(code);
      line.ParamByName("A").SetAsFloat(100 + i % 97);
      line.ExecSQL();
    }
  }
  c.Commit();
}

struct TResult {
  const char* Name;
  double Client, Raw;  // seconds per operation
};

template <typename TSide>
struct TWork {
  TSide& Side;
  int Employees;
  int Round;  // the period of the next inserts (each side its own)
  std::mt19937 Rng{11};

  std::string Any() { return EmpNo(static_cast<int>(Rng() % Employees)); }

  double Lookups(int n) {
    double v = 0;
    for (int i = 0; i < n; ++i) v += Side.FindEmployee(Any());
    return v;
  }
  double Ranges(int n, int employees) {
    double v = 0;
    int rows = 0;
    for (int i = 0; i < n; ++i) {
      int e = static_cast<int>(Rng() % (Employees - employees));
      v += Side.WalkLines(EmpNo(e), EmpNo(e + employees - 1), rows);
    }
    if (rows != n * employees * 3) std::fprintf(stderr, "a range had %d rows instead of %d\n", rows, n * employees * 3);
    return v;
  }
  void Updates(int n) {
    for (int i = 0; i < n; ++i) Side.UpdateLine(Any(), LineCodes[Rng() % 3]);
  }
  void Inserts(int n) {
    std::string period;
    for (int i = 0; i < n; ++i) {
      if (i % (3 * Employees) == 0) period = std::to_string(Round++);
      Side.InsertPay(EmpNo(i / 3 % Employees), period, LineCodes[i % 3]);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Options for the other benchmark programs ("--benchmark_...") are not ours.
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).rfind("--", 0) != 0) args.push_back(argv[i]);
  const int employees = !args.empty() ? std::atoi(args[0].c_str()) : 10000;
  const std::string only = args.size() > 1 ? args[1] : "";
  if (employees <= 0) {
    std::fprintf(stderr, "db_client_vs_sqlite: the number of employees must be a positive whole number\n");
    return 2;
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "payrun-vs-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const std::string folder = pattern;
  std::vector<TResult> results;
  double clientEmployees = 0, rawEmployees = 0;
  {
    TConnection c;
    c.Create(folder);
    double built = Seconds([&] { Build(c, employees); });
    TRaw raw(c.DatabaseFile());
    TClient client(c);
    TWork<TClient> cw{client, employees, 100000};
    TWork<TRaw> rw{raw, employees, 500000};
    std::printf("%d employees, %d lines, built in %.2f s\n", employees, employees * 3, built);
    volatile double sink = 0;

    // Each operation runs on both sides, a warm-up round first; the figure
    // is the best of five rounds, the sides taking turns.
    auto measure = [&](const char* name, int n, const std::function<void(bool client)>& run) {
      if (std::string(name).find(only) == std::string::npos) return;
      run(true);
      run(false);
      double best[2] = {1e30, 1e30};
      for (int round = 0; round < 5; ++round)
        for (int side = 0; side < 2; ++side) best[side] = std::min(best[side], Seconds([&] { run(side == 0); }));
      results.push_back({name, best[0] / n, best[1] / n});
    };
    const int n = 10000;
    measure("key lookup", n, [&](bool cl) { sink = sink + (cl ? cw.Lookups(n) : rw.Lookups(n)); });
    measure("range of 3 rows", n, [&](bool cl) { sink = sink + (cl ? cw.Ranges(n, 1) : rw.Ranges(n, 1)); });
    measure("range of 12 rows", n / 4, [&](bool cl) { sink = sink + (cl ? cw.Ranges(n / 4, 4) : rw.Ranges(n / 4, 4)); });
    measure("insert (in a transaction)", n, [&](bool cl) {
      if (cl) {
        c.BeginTransaction();
        cw.Inserts(n);
        c.Commit();
      } else {
        raw.Exec("BEGIN IMMEDIATE");
        rw.Inserts(n);
        raw.Exec("COMMIT");
      }
    });
    measure("find and update (in a transaction)", n, [&](bool cl) {
      if (cl) {
        c.BeginTransaction();
        cw.Updates(n);
        c.Commit();
      } else {
        raw.Exec("BEGIN IMMEDIATE");
        rw.Updates(n);
        raw.Exec("COMMIT");
      }
    });
    const int perRound = std::min(employees, 1000);
    measure("employee transaction", perRound, [&](bool cl) {
      for (int e = 0; e < perRound; ++e) {
        if (cl) {
          c.BeginTransaction();
          sink = sink + cw.Lookups(40);
          cw.Updates(20);
          sink = sink + cw.Ranges(35, 1);
          cw.Inserts(3);
          c.Commit();
        } else {
          raw.Exec("BEGIN IMMEDIATE");
          sink = sink + rw.Lookups(40);
          rw.Updates(20);
          sink = sink + rw.Ranges(35, 1);
          rw.Inserts(3);
          raw.Exec("COMMIT");
        }
      }
    });
    if (!results.empty() && std::string(results.back().Name) == "employee transaction") {
      clientEmployees = 1 / results.back().Client;
      rawEmployees = 1 / results.back().Raw;
    }
  }
  std::printf("%-36s %12s %12s %7s\n", "operation", "client", "sqlite", "ratio");
  for (const TResult& r : results)
    std::printf("%-36s %9.2f us %9.2f us %7.2f\n", r.Name, r.Client * 1e6, r.Raw * 1e6, r.Client / r.Raw);
  if (clientEmployees > 0)
    std::printf("employees per second: client %.0f, sqlite %.0f\n", clientEmployees, rawEmployees);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}
