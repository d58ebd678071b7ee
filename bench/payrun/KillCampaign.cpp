// A longer crash campaign than the test's: `payrun call` (an imported
// year-to-date run over 200 employees, or as many as asked) killed with
// SIGKILL at many random moments of its employee loop. After each kill the
// database must pass PRAGMA integrity_check and every employee must be
// either untouched or fully written; the call run again must end with the
// rows of a run that was never interrupted. Prints one line per kill (with
// the size of the log the killed run left) and a summary; exits non-zero
// on the first violation.
//
//   payrun_kill_campaign [kills] [employees]   (default 20 and 200; needs bin/payrun beside bench/)
//
// Over 20,000 employees most kills come while the company log is being
// copied back into the database beside the run.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <tuple>

#include "db/CompanyDatabase.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace {

namespace fs = std::filesystem;
namespace db = payrun::platform::db;
using payrun::platform::rtl::Variant;

int Employees = 200;

std::string Code(int n) {
  char code[16];
  std::snprintf(code, sizeof code, "K%04d", n);
  return code;
}

std::string NewCompany(int round) {
  fs::path folder = fs::temp_directory_path() / ("payrun-kill-" + std::to_string(getpid()) + "-" + std::to_string(round));
  fs::remove_all(folder);
  payrun::db::CreateCompanyDatabase(folder.string() + "/");
  db::TConnection c;
  c.Connect(folder.string());
  c.BeginTransaction();
  auto insert = [&](const std::string& sql, const std::vector<Variant>& values) { c.Execute(sql, values); };
  insert("INSERT INTO PAYPARA (VERSION) VALUES (:V)", {Variant(19.0)});
  insert("INSERT INTO PAYPARA1 (YEAR, LOCK) VALUES (:Y, :L)", {Variant("2024"), Variant("F")});
  for (int n = 1; n <= Employees; ++n) {
    const Variant code(Code(n));
    insert("INSERT INTO EMPLOYEE (EMP_NO, PAY_TYPE) VALUES (:E, :P)", {code, Variant("M")});
    insert("INSERT INTO EMPLOYMT (EMP_NO) VALUES (:E)", {code});
    insert("INSERT INTO EMPSERV (EMP_NO, USERID) VALUES (:E, :U)", {code, Variant("ADMIN")});
    insert("INSERT INTO P_HTRX (EMPCODE, PERIOD, CYCLE, BASIC) VALUES (:E, :P, :C, :B)",
           {code, Variant("202403"), Variant("E"), Variant(3000.0)});
    insert("INSERT INTO P_DTRXOT (EMPCODE, PERIOD, CYCLE, OTTYPE) VALUES (:E, :P, :C, :T)",
           {code, Variant("202403"), Variant("E"), Variant("1")});
    for (const auto& [table, field, value] : {std::tuple{"P_DTRXOT", "1", 100.0 + n},
                                              std::tuple{"P_DTRXAW", "ALW1", 5.0 * n},
                                              std::tuple{"P_HTRX", "PAYDAY", 21.0}})
      insert("INSERT INTO TABLE_REF (USERID, EMP_NO, TABLE_NAME, FIELD, VALUE) VALUES (:U, :E, :T, :F, :V)",
             {Variant("ADMIN"), code, Variant(table), Variant(field), Variant(value)});
  }
  c.Commit();
  c.Disconnect();
  return folder.string();
}

// Every employee's rows of the pay tables, as text.
std::map<std::string, std::string> Dump(const std::string& path) {
  db::TConnection c;
  c.Connect(path);
  std::map<std::string, std::string> rows;
  for (const char* table : {"P_HTRX", "P_DTRXAW", "P_DTRXOT", "YTDEMPL", "TABLE_REF"}) {
    db::TQuery q(&c);
    q.SQL().Add(std::string("SELECT * FROM ") + table + " ORDER BY rowid");
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
      db::TField* key = q.FindField("EMPCODE");
      if (!key) key = q.FindField("EMP_NO");
      std::string line = table;
      for (const auto& f : q.Fields()) line += " " + f->FieldName() + "=" + (f->IsNull() ? "<null>" : f->AsString());
      rows[key->AsString()] += line + "\n";
    }
    q.Close();
  }
  db::TQuery check(&c);
  check.SQL().Add("PRAGMA integrity_check");
  check.Open();
  rows["<integrity>"] = check.Fields()[0]->AsString();
  check.Close();
  c.Disconnect();
  return rows;
}

std::string Program() { return (fs::canonical("/proc/self/exe").parent_path().parent_path() / "bin/payrun").string(); }

pid_t StartRun(const std::string& path) {
  const std::string program = Program();
  pid_t pid = fork();
  if (pid == 0) {
    int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 1);
    dup2(devNull, 2);
    execl(program.c_str(), program.c_str(), "call", "--connect", path.c_str(), "--user", "ADMIN", "--year", "2024",
          "--month", "3", "--mode", "TRANSFER", "--cycle", "1", "--operation", "YTD_IMPORT", "--ui", "none",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

bool RunToEnd(const std::string& path) {
  int status = 0;
  waitpid(StartRun(path), &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool Started(const std::string& path) {
  db::TConnection c;
  c.Connect(path);
  db::TQuery q(&c);
  q.SQL().Add("SELECT COUNT(*) AS N FROM P_DTRXOT WHERE OTHRS = 1");
  q.Open();
  const bool started = q.FieldByName("N").AsInteger() > 0;
  q.Close();
  c.Disconnect();
  return started;
}

}  // namespace

int main(int argc, char** argv) {
  int kills = 20;
  if (argc > 1 && argv[1][0] != '-') kills = std::atoi(argv[1]);
  if (argc > 2) Employees = std::max(1, std::atoi(argv[2]));
  const std::string referencePath = NewCompany(0);
  const auto before = Dump(referencePath);
  const auto start = std::chrono::steady_clock::now();
  if (!RunToEnd(referencePath)) {
    std::fprintf(stderr, "the uninterrupted run failed (is %s built?)\n", Program().c_str());
    return 1;
  }
  const double runSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto expected = Dump(referencePath);
  std::printf("uninterrupted run: %d employees in %.3f s\n", Employees, runSeconds);
  const unsigned seed = std::random_device()();
  std::mt19937 random(seed);
  std::uniform_int_distribution<long> delay(0, static_cast<long>(runSeconds * 1e6 / 4));
  int failures = 0;
  for (int k = 1; k <= kills; ++k) {
    const std::string path = NewCompany(k);
    const pid_t pid = StartRun(path);
    while (!Started(path)) std::this_thread::sleep_for(std::chrono::microseconds(300));
    const long wait = delay(random);
    std::this_thread::sleep_for(std::chrono::microseconds(wait));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // The log the killed run left (read back when the database is next opened).
    std::uintmax_t logBytes = 0;
    for (const auto& entry : fs::directory_iterator(path))
      if (entry.path().string().ends_with("-wal")) logBytes = entry.file_size();
    const auto now = Dump(path);
    int written = 0, half = 0;
    for (int n = 1; n <= Employees; ++n) {
      const std::string code = Code(n);
      const std::string& rows = now.at(code);
      if (rows == expected.at(code))
        ++written;
      else if (rows != before.at(code))
        ++half;
    }
    const bool sound = now.at("<integrity>") == "ok";
    const bool again = RunToEnd(path) && Dump(path) == expected;
    std::printf(
        "kill %2d after %7ld us into the loop: %3d written, %d half-written, log %5ju KiB, integrity %s, second run "
        "%s\n",
        k, wait, written, half, logBytes / 1024, sound ? "ok" : "FAILED", again ? "same rows" : "DIFFERENT");
    if (half || !sound || !again) ++failures;
    fs::remove_all(path);
  }
  fs::remove_all(referencePath);
  std::printf("%d kills (seed %u): %d violations\n", kills, seed, failures);
  return failures == 0 ? 0 : 1;
}
