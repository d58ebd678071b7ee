// A pay run killed at any moment leaves every employee either fully written
// or untouched, a sound database, and a second run that ends with the rows
// of a run that was never interrupted. The run is a real `payrun call` child
// process on the built library, killed with SIGKILL at random points.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "DriverFixture.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

using namespace payrun;
using payrun::test::DumpEmployee;
using payrun::test::DumpPayTables;
using payrun::test::TCompanyFixture;

namespace {

constexpr int Employees = 150;

std::string Code(int n) {
  char code[16];
  std::snprintf(code, sizeof code, "K%04d", n);
  return code;
}

// Employees with a header, an overtime, an absence and an allowance line
// each, and transfer detail rows that an imported year-to-date run writes
// into them.
void BuildCompany(TCompanyFixture& company) {
  platform::db::TConnection& db = company.Connection();
  db.BeginTransaction();
  company.Insert("PAYPARA", {{"VERSION", 19.0}});
  company.Insert("PAYPARA1", {{"YEAR", "2024"}, {"LOCK", "F"}});
  for (int n = 1; n <= Employees; ++n) {
    const std::string code = Code(n);
    company.Insert("EMPLOYEE", {{"EMP_NO", code}, {"PAY_TYPE", "M"}});
    company.Insert("EMPLOYMT", {{"EMP_NO", code}});
    company.Insert("EMPSERV", {{"EMP_NO", code}, {"USERID", "ADMIN"}});
    company.Insert("P_HTRX", {{"EMPCODE", code}, {"PERIOD", "202403"}, {"CYCLE", "E"}, {"BASIC", 3000.0}});
    company.Insert("P_DTRXOT", {{"EMPCODE", code}, {"PERIOD", "202403"}, {"CYCLE", "E"}, {"OTTYPE", "1"}});
    company.Insert("P_DTRXAS",
                   {{"EMPCODE", code}, {"PERIOD", "202403"}, {"CYCLE", "E"}, {"ABSENT_TYPE", "Absent-C"}});
    for (const auto& [table, field, value] : {std::tuple{"P_DTRXOT", "1", 100.0 + n},
                                              std::tuple{"P_DTRXAS", "Absent-C", 20.0 + n},
                                              std::tuple{"P_DTRXAW", "ALW1", 5.0 * n},
                                              std::tuple{"P_HTRX", "PAYDAY", 21.0}})
      company.Insert("TABLE_REF",
                     {{"USERID", "ADMIN"}, {"EMP_NO", code}, {"TABLE_NAME", table}, {"FIELD", field}, {"VALUE", value}});
  }
  db.Commit();
}

// Starts `payrun call` on the company: an imported year-to-date run of
// ADMIN for March 2024, cycle "E", nobody at the keyboard.
pid_t StartRun(const std::string& connect) {
  const std::string program = PAYRUN_BUILD_DIR "/bin/payrun";
  pid_t pid = fork();
  if (pid == 0) {
    int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 1);
    dup2(devNull, 2);
    execl(program.c_str(), program.c_str(), "call", "--connect", connect.c_str(), "--user", "ADMIN", "--year", "2024",
          "--month", "3", "--mode", "TRANSFER", "--cycle", "1", "--operation", "YTD_IMPORT", "--ui", "none",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

std::string IntegrityCheck(platform::db::TConnection& connection) {
  platform::db::TQuery query(&connection);
  query.SQL().Add("PRAGMA integrity_check");
  query.Open();
  std::string result = query.Fields()[0]->AsString();
  query.Close();
  return result;
}

}  // namespace

TEST(PayRunCrashSafety, KilledRunsLeaveWholeEmployeesAndTheSameEndResult) {
  // The run that is never interrupted.
  TCompanyFixture reference;
  BuildCompany(reference);
  std::vector<std::string> before;
  for (int n = 1; n <= Employees; ++n) before.push_back(DumpEmployee(reference.Connection(), Code(n)));
  const auto start = std::chrono::steady_clock::now();
  int status = Wait(StartRun(reference.Path()));
  const auto runTime = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string expected = DumpPayTables(reference.Connection());
  std::vector<std::string> after;
  for (int n = 1; n <= Employees; ++n) after.push_back(DumpEmployee(reference.Connection(), Code(n)));
  ASSERT_NE(before, after);

  const unsigned seed = std::random_device()();
  std::mt19937 random(seed);
  const auto runMicroseconds = std::chrono::duration_cast<std::chrono::microseconds>(runTime).count();
  // Killed at a random moment once the employee loop is under way (the
  // first employee is written), so that the kill lands among employees.
  std::uniform_int_distribution<long> when(0, runMicroseconds / 8);
  for (int kill = 0; kill < 3; ++kill) {
    const long delay = when(random);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", kill after " + std::to_string(delay) + " us");
    TCompanyFixture victim;
    BuildCompany(victim);
    pid_t pid = StartRun(victim.Path());
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (victim.Count("P_DTRXOT", {{"OTHRS", 1.0}}) == 0 && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
    ::kill(pid, SIGKILL);
    Wait(pid);
    EXPECT_EQ(IntegrityCheck(victim.Connection()), "ok");
    int written = 0;
    for (int n = 1; n <= Employees; ++n) {
      const std::string now = DumpEmployee(victim.Connection(), Code(n));
      const bool whole = now == after[n - 1];
      EXPECT_TRUE(whole || now == before[n - 1]) << Code(n) << " is half-written:\n" << now;
      written += whole ? 1 : 0;
    }
    std::printf("kill %d after %ld us: %d of %d employees written\n", kill + 1, delay, written, Employees);
    // The same call again finishes the work as if nothing had happened.
    status = Wait(StartRun(victim.Path()));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(IntegrityCheck(victim.Connection()), "ok");
    EXPECT_EQ(DumpPayTables(victim.Connection()), expected);
  }
}
