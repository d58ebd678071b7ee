// The database client on a table of 1,000,000 rows with a three-field key:
// find by key, walk a range, edit and append inside a transaction, follow a
// master. Figures are rows (or masters) per second.
//
// The table is built once per run in a temporary folder (one transaction,
// one prepared insert) and removed at the end.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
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

constexpr int Periods = 1000;   // K1 "P000".."P999"
constexpr int Employees = 100;  // K2 "E00".."E99"
constexpr int Codes = 10;       // K3 "C0".."C9"

std::string Num(const char* prefix, int n, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%s%0*d", prefix, width, n);
  return buf;
}

const TTableDef Rows{"BENCH",
                     {{"K1", TFieldType::String, 4},
                      {"K2", TFieldType::String, 3},
                      {"K3", TFieldType::String, 2},
                      {"AMOUNT", TFieldType::Money, 0},
                      {"QTY", TFieldType::Double, 0},
                      {"NOTE", TFieldType::String, 20}},
                     {{"PRIMARY", {"K1", "K2", "K3"}, true}}};

const TTableDef Masters{"MASTER",
                        {{"K1", TFieldType::String, 4}, {"K2", TFieldType::String, 3}, {"BASIC", TFieldType::Money, 0}},
                        {{"PRIMARY", {"K1", "K2"}, true}}};

class TDatabase {
 public:
  TDatabase() {
    std::string pattern = (std::filesystem::temp_directory_path() / "payrun-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    FFolder = pattern;
    auto start = std::chrono::steady_clock::now();
    Connection.Create(FFolder);
    Connection.EnsureTable(Rows);
    Connection.EnsureTable(Masters);
    Connection.EnsureTable({"BENCH_NEW", Rows.Fields, Rows.Indexes});
    Connection.BeginTransaction();
    TQuery insert(&Connection), master(&Connection);
    insert.SQL().Add("INSERT INTO BENCH (K1, K2, K3, AMOUNT, QTY, NOTE) VALUES (:K1, :K2, :K3, :AMOUNT, :QTY, :NOTE)");
    master.SQL().Add("INSERT INTO MASTER (K1, K2, BASIC) VALUES (:K1, :K2, 1000)");
    insert.Prepare();
    master.Prepare();
    TParam &k1 = insert.ParamByName("K1"), &k2 = insert.ParamByName("K2"), &k3 = insert.ParamByName("K3");
    TParam &amount = insert.ParamByName("AMOUNT"), &qty = insert.ParamByName("QTY");
    insert.ParamByName("NOTE").SetAsString("benchmark row");
    int n = 0;
    for (int p = 0; p < Periods; ++p) {
      std::string period = Num("P", p, 3);
      k1.SetAsString(period);
      master.ParamByName("K1").SetAsString(period);
      for (int e = 0; e < Employees; ++e) {
        std::string emp = Num("E", e, 2);
        k2.SetAsString(emp);
        master.ParamByName("K2").SetAsString(emp);
        master.ExecSQL();
        for (int c = 0; c < Codes; ++c, ++n) {
          k3.SetAsString(Num("C", c, 1));
          amount.SetAsCurrency(Currency::FromRaw(n * 125));
          qty.SetAsFloat(n * 0.5);
          insert.ExecSQL();
        }
      }
    }
    Connection.Commit();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "built %d rows and %d masters in %.2f s\n", n, Periods * Employees, seconds);
  }
  ~TDatabase() {
    Connection.Disconnect();
    std::error_code ec;
    std::filesystem::remove_all(FFolder, ec);
  }
  TConnection Connection;

 private:
  std::string FFolder;
};

TDatabase& Db() {
  static TDatabase db;
  return db;
}

// Keys in a random order, the same every run.
std::vector<std::vector<Variant>> RandomKeys(int count, int fields) {
  std::mt19937 rng(42);
  std::vector<std::vector<Variant>> keys;
  for (int i = 0; i < count; ++i) {
    std::vector<Variant> key = {Num("P", rng() % Periods, 3), Num("E", rng() % Employees, 2)};
    if (fields == 3) key.push_back(Num("C", rng() % Codes, 1));
    keys.push_back(key);
  }
  return keys;
}

void FindKeyByFullKey(benchmark::State& state) {
  TTable t(&Db().Connection);
  t.SetTableName("BENCH");
  t.SetIndexName("PRIMARY");
  t.Open();
  auto keys = RandomKeys(8192, 3);
  size_t i = 0;
  std::int64_t found = 0;
  for (auto _ : state) {
    found += t.FindKey(keys[i++ & 8191]);
    benchmark::DoNotOptimize(found);
  }
  if (found != state.iterations()) state.SkipWithError("a key was not found");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FindKeyByFullKey);

void WalkRangeOf100Rows(benchmark::State& state) {
  TTable t(&Db().Connection);
  t.SetTableName("BENCH");
  t.SetIndexName("PRIMARY");
  t.Open();
  TField &k3 = t.FieldByName("K3"), &amount = t.FieldByName("AMOUNT"), &qty = t.FieldByName("QTY");
  std::mt19937 rng(7);
  std::int64_t rows = 0;
  double sum = 0;
  for (auto _ : state) {
    std::string period = Num("P", rng() % Periods, 3);
    int e = rng() % (Employees - 10);
    // Ten employees of ten codes: 100 rows between two partial keys.
    t.SetRange({period, Num("E", e, 2)}, {period, Num("E", e + 9, 2)});
    for (t.First(); !t.Eof(); t.Next()) {
      sum += amount.AsCurrency().ToDouble() + qty.AsFloat() + static_cast<double>(k3.AsString().size());
      ++rows;
    }
  }
  benchmark::DoNotOptimize(sum);
  if (rows != state.iterations() * 100) state.SkipWithError("a range did not hold 100 rows");
  state.SetItemsProcessed(rows);
}
BENCHMARK(WalkRangeOf100Rows);

void EditPostOneFieldInTransaction(benchmark::State& state) {
  TConnection& c = Db().Connection;
  TTable t(&c);
  t.SetTableName("BENCH");
  t.SetIndexName("PRIMARY");
  t.Open();
  TField& amount = t.FieldByName("AMOUNT");
  c.BeginTransaction();
  t.First();
  for (auto _ : state) {
    t.Edit();
    amount.SetAsCurrency(Currency::FromInt(7));
    t.Post();
    t.Next();
  }
  c.Rollback();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EditPostOneFieldInTransaction);

void AppendPostRowInTransaction(benchmark::State& state) {
  TConnection& c = Db().Connection;
  TTable t(&c);
  t.SetTableName("BENCH_NEW");
  t.Open();
  TField &k1 = t.FieldByName("K1"), &k2 = t.FieldByName("K2"), &k3 = t.FieldByName("K3");
  TField &amount = t.FieldByName("AMOUNT"), &qty = t.FieldByName("QTY");
  std::vector<std::string> periods, emps, codes;
  for (int i = 0; i < Periods; ++i) periods.push_back(Num("P", i, 3));
  for (int i = 0; i < Employees; ++i) emps.push_back(Num("E", i, 2));
  for (int i = 0; i < Codes; ++i) codes.push_back(Num("C", i, 1));
  c.BeginTransaction();
  std::int64_t n = 0;
  for (auto _ : state) {
    t.Append();
    k1.SetAsString(periods[(n / (Employees * Codes)) % Periods]);
    k2.SetAsString(emps[(n / Codes) % Employees]);
    k3.SetAsString(codes[n % Codes]);
    amount.SetAsCurrency(Currency::FromInt(n));
    qty.SetAsFloat(1.5);
    t.Post();
    ++n;
  }
  c.Rollback();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(AppendPostRowInTransaction);

void MoveMasterAndReadItsDetails(benchmark::State& state) {
  TTable master(&Db().Connection), detail(&Db().Connection);
  master.SetTableName("MASTER");
  master.SetIndexName("PRIMARY");
  detail.SetTableName("BENCH");
  detail.SetIndexName("PRIMARY");
  detail.SetMasterSource(&master, "K1;K2");
  master.Open();
  detail.Open();
  TField &amount = detail.FieldByName("AMOUNT"), &k3 = detail.FieldByName("K3");
  auto keys = RandomKeys(8192, 2);
  size_t i = 0;
  std::int64_t rows = 0;
  double sum = 0;
  for (auto _ : state) {
    master.FindKey(keys[i++ & 8191]);
    for (detail.First(); !detail.Eof(); detail.Next()) {
      sum += amount.AsFloat() + static_cast<double>(k3.AsString().size());
      ++rows;
    }
  }
  benchmark::DoNotOptimize(sum);
  if (rows != state.iterations() * Codes) state.SkipWithError("a master did not have 10 details");
  state.SetItemsProcessed(state.iterations());
  state.counters["details"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(MoveMasterAndReadItsDetails);

}  // namespace

BENCHMARK_MAIN();
