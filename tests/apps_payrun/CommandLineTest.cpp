// The commands as a person runs them: the built payrun program, its output,
// its messages and its exit status.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/CompanyFixture.h"

namespace {

namespace fs = std::filesystem;

// Holds the exit status, standard output and standard error of one run. Code stays -1 when the
// process did not exit normally.
struct TOutcome {
  int Code = -1;
  std::string Out, Err;
};

// Reads the whole file as bytes, so line ends are compared exactly as written.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the built binary through the shell with both streams redirected to files in the fixture's
// folder, overwriting them on each call. WIFEXITED keeps a run ended by a signal from being read
// as an exit code.
TOutcome Payrun(const fs::path& folder, const std::string& args) {
  const fs::path out = folder / "out.txt", err = folder / "err.txt";
  const std::string command = std::string(PAYRUN_BUILD_DIR) + "/bin/payrun " + args + " >" + out.string() + " 2>" +
                              err.string();
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(out), ReadAll(err)};
}

TEST(PayrunCommands, StatutoryImportExportAndRegisterFromTheShell) {
  payrun::test::TCompanyFixture fx;
  const fs::path folder = fx.Path();
  const std::string db = "--connect " + fx.DatabaseFile();

  TOutcome first = Payrun(folder, "statutory " + db + " --year 2025");
  EXPECT_EQ(first.Code, 0) << first.Err;
  EXPECT_NE(first.Out.find("SOCSO: 65 rows, 65 added\n"), std::string::npos) << first.Out;
  // Loading the same year a second time reports the tables as unchanged.
  TOutcome again = Payrun(folder, "statutory " + db + " --year 2025");
  EXPECT_NE(again.Out.find("CPF 2025: 17 rows, unchanged\n"), std::string::npos) << again.Out;
  // 2019 is outside the built-in data, so the command ends with status 1 and names the years it
  // covers.
  TOutcome uncovered = Payrun(folder, "statutory " + db + " --year 2019");
  EXPECT_EQ(uncovered.Code, 1);
  EXPECT_EQ(uncovered.Err, "payrun: No statutory data for 2019: the data covers 2025, 2026\n");

  // Row 3 is the second data row, and its Rate100 value is not numeric.
  std::ofstream(folder / "rates.csv") << "YEAR,CODE,Rate100\n2024,A,1\n2024,B,x\n";
  TOutcome bad = Payrun(folder, "import " + db + " --table EMPCHILDRATE " + (folder / "rates.csv").string());
  EXPECT_EQ(bad.Code, 1);
  EXPECT_NE(bad.Err.find("rates.csv row 3, column Rate100, value \"x\": not a number"), std::string::npos) << bad.Err;
  // The file is rewritten with every value numeric, so this import succeeds.
  std::ofstream(folder / "rates.csv") << "YEAR,CODE,Rate100\n2024,A,1\n2024,B,2\n";
  TOutcome good = Payrun(folder, "import " + db + " --table EMPCHILDRATE " + (folder / "rates.csv").string());
  EXPECT_EQ(good.Out, "EMPCHILDRATE: 2 rows imported\n");
  TOutcome exported = Payrun(folder, "export " + db + " --table EMPCHILDRATE --where YEAR=2024");
  // The export lists every column of the table and leaves Rate50 empty, because the file never
  // gave it.
  EXPECT_EQ(exported.Out, "YEAR,CODE,Rate100,Rate50\n2024,A,1,\n2024,B,2,\n");

  TOutcome noRecords = Payrun(folder, "register " + db + " --period 202503 --cycle E");
  EXPECT_EQ(noRecords.Code, 1);
  EXPECT_EQ(noRecords.Err, "payrun: No pay records for period 202503: the database has no pay records yet\n");
  TOutcome errors = Payrun(folder, "errors " + db + " --user ADMIN");
  EXPECT_EQ(errors.Out, "The error log of ADMIN is empty\n");
  // This check ends with status 2, where the data errors above end with status 1.
  TOutcome noEmployees = Payrun(folder, "bench --employees 0");
  EXPECT_EQ(noEmployees.Code, 2);
  EXPECT_EQ(noEmployees.Err, "payrun: --employees 0: a benchmark needs at least one employee\n");
}

}  // namespace
