// The host program run as a person or a scheduled job runs it: the built
// payrun program in a fresh folder, its exit status, its messages and what
// it left on disk.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "host/CompanyFile.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "support/CompanyFixture.h"
#include "support/FontCacheLeaks.h"

namespace {

namespace fs = std::filesystem;
using payrun::platform::rtl::EDatabaseError;
using payrun::platform::rtl::EncodeDate;
using payrun::platform::rtl::Variant;

// User and group id the child switches to when a run sets AsNobody, so that a test run as root
// still meets a folder's permission bits.
constexpr uid_t Nobody = 65534;

// Reads a whole file as bytes into one string, so a run's output can be compared byte for byte; a
// file that was never created reads as empty.
std::string ReadAll(const std::string& path) {
  std::stringstream s;
  s << std::ifstream(path, std::ios::binary).rdbuf();
  return s.str();
}

// Code is the exit status, or 128 plus the signal number when the child was killed, and stays -1
// only if never set; Out and Err hold the whole standard output and error.
struct TOutcome {
  int Code = -1;
  std::string Out, Err;
};

// Where the child's standard output goes: a file that is read back, /dev/full so that every write
// fails for lack of space, or a pipe whose read end is already closed so that writes fail as on a
// broken pipe.
enum class TStdout { File, DevFull, ClosedPipe };

// One launch of the program: Args follow the program path in argv, and Env is applied in the child
// only, after the output redirection and before any user switch.
struct TProgramRun {
  std::vector<std::string> Args;
  std::string Folder;                    // the current folder of the program
  std::map<std::string, std::string> Env;  // set (an empty value unsets)
  TStdout Stdout = TStdout::File;
  bool AsNobody = false;
};

// Runs bin/payrun with its own standard output and error files.
TOutcome RunPayrun(const TProgramRun& r) {
  // Both output files are hidden names in the run's own folder and are removed after reading, so a
  // Snapshot taken after the call can equal one taken before it.
  const std::string out = r.Folder + "/.out", err = r.Folder + "/.err";
  int pipeFds[2] = {-1, -1};
  // The read end is closed before the fork, so no process can ever read the pipe and the program's
  // first write to standard output fails.
  if (r.Stdout == TStdout::ClosedPipe) {
    EXPECT_EQ(pipe(pipeFds), 0);
    close(pipeFds[0]);
  }
  pid_t pid = fork();
  if (pid == 0) {
    // Exit codes 120 to 123 mark a failure in the child before the program ran (folder change,
    // redirection, user switch, execv), so an unexpected Code tells which step broke.
    if (chdir(r.Folder.c_str()) != 0) _exit(120);
    int o = r.Stdout == TStdout::File      ? open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666)
            : r.Stdout == TStdout::DevFull ? open("/dev/full", O_WRONLY)
                                           : pipeFds[1];
    // Standard error always goes to a file, even when standard output is /dev/full or the dead
    // pipe, so the program's complaint can still be checked.
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(121);
    // An empty value unsets the variable, which is how runs drop TEMP and TMPDIR inherited from
    // the test runner.
    for (const auto& [name, value] : r.Env) {
      if (value.empty()) unsetenv(name.c_str());
      else setenv(name.c_str(), value.c_str(), 1);
    }
    // The group is changed first, because once the user id is dropped the process may no longer
    // change its group.
    if (r.AsNobody && (setgid(Nobody) != 0 || setuid(Nobody) != 0)) _exit(122);
    std::vector<char*> argv;
    // PAYRUN_BUILD_DIR is a string literal joined to the path at compile time; the full path also
    // becomes argv[0].
    std::string program = PAYRUN_BUILD_DIR "/bin/payrun";
    argv.push_back(program.data());
    // execv wants non-const char pointers, so the arguments are copied into a local vector whose
    // strings live until execv replaces the process.
    std::vector<std::string> args = r.Args;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // execv returns only when it fails.
    _exit(123);
  }
  // The parent drops its copy of the write end, so the child holds the only one.
  if (pipeFds[1] >= 0) close(pipeFds[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  TOutcome o;
  // A child killed by signal 11, for example, gives 128 + 11 = 139, the same number a shell
  // reports.
  o.Code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  o.Out = ReadAll(out);
  o.Err = ReadAll(err);
  fs::remove(out);
  fs::remove(err);
  return o;
}

// The text of a PDF file as pdftotext lays it out.
std::string PdfText(const std::string& pdf) {
  // pdftotext with -layout keeps the columns of a page in place and writes to standard output
  // ("-"); the pclose deleter closes the pipe on return, and a failed popen leaves the pointer
  // null so the loop never runs and the text is empty.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("pdftotext -layout '" + pdf + "' -").c_str(), "r"), pclose);
  std::string text;
  char buffer[4096];
  for (size_t n; pipe && (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) text.append(buffer, n);
  return text;
}

// Every file under a folder with its bytes: what a call left behind.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  // Keys are full paths, and folders get a marker instead of bytes, so comparing two snapshots
  // shows any file or folder added, removed or changed.
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    files[entry.path().string()] = entry.is_regular_file() ? ReadAll(entry.path().string()) : "<folder>";
  return files;
}

// A database of another program, in the engine's default journal form.
void MakeForeignDatabase(const std::string& file) {
  // sqlite3_open creates a new file with a table of its own, giving a valid database that the
  // program must refuse for lacking its tables; an ASSERT failure here only returns from this
  // function.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE NOTES (TEXT VARCHAR(20)); INSERT INTO NOTES VALUES ('keep me');", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

class HostProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the Xs and creates the folder with mode 0700.
    char tmpl[] = "/tmp/payrun-host-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    FDir = tmpl;
    chmod(FDir.c_str(), 0755);  // reachable when the program runs as another user
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code form does not throw, so a failed removal cannot fail the test in teardown.
    fs::remove_all(FDir, ec);
  }
  TOutcome Run(std::vector<std::string> args, TStdout out = TStdout::File) {
    // TEMP and TMPDIR are unset so that each run starts without the test runner's temporary folder
    // settings.
    return RunPayrun({std::move(args), FDir, {{"TEMP", ""}, {"TMPDIR", ""}}, out});
  }
  // Creates the company database through init the first time a test asks for it; later calls find
  // the file and only return its path.
  std::string Company() {
    std::string db = FDir + "/company.db";
    if (!fs::exists(db)) {
      EXPECT_EQ(Run({"init", "--connect", db}).Code, 0);
    }
    return db;
  }
  // A WITHHELD call of the month on the database whose windows a testing
  // script answers; the toolkit's record is in FDir/ui-record.
  TOutcome WithheldCall(const std::string& db, int month, const std::string& script) {
    // The leak sanitizer suppression file and the window script are rewritten on every call, so
    // each call answers its windows with the script given here.
    std::ofstream(FDir + "/lsan.supp") << payrun::test::FontCacheLeaks;
    std::ofstream(FDir + "/ui-script") << script;
    // The call is fixed at year 2024, user ADMIN and cycle 1; only the month and the script vary
    // between calls.
    return RunPayrun({{"call", "--connect", db, "--user", "ADMIN", "--year", "2024", "--month", std::to_string(month),
                       "--mode", "WITHHELD", "--cycle", "1"},
                      FDir,
                      {{"PAYRUN_UI", "testing"},
                       {"PAYRUN_UI_SCRIPT", FDir + "/ui-script"},
                       {"PAYRUN_UI_RECORD", FDir + "/ui-record"},
                       {"LSAN_OPTIONS", "suppressions=" + FDir + "/lsan.supp"},
                       {"TEMP", ""},
                       {"TMPDIR", ""}}});
  }
  // A fresh folder for each test, made in SetUp and removed in TearDown.
  std::string FDir;
};

}  // namespace

// For each path init must fail, print nothing on standard output, name the problem on standard
// error and leave the folder unchanged; a blank path counts as empty.
TEST_F(HostProgram, InitRefusesConnectPathsThatAreNoFileOrFolder) {
  struct Case {
    std::string path;
    std::string message;
  } cases[] = {
      {"", "No company database given: the connect path is empty"},
      {"  ", "No company database given: the connect path is empty"},
      {":memory:", "Not a company database path: :memory:"},
      {"file::memory:", "Not a company database path: file::memory:"},
      {"file:pay?mode=memory&cache=shared", "Not a company database path: file:pay?mode=memory"},
      {"FILE:company.db", "Not a company database path: FILE:company.db"},
      {"/dev/null", "Not a company database: /dev/null is not a database file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.path + "]");
    // Taken before each case, so a case that leaves a file behind fails by itself and not through
    // a later case.
    auto before = Snapshot(FDir);
    TOutcome o = Run({"init", "--connect", c.path});
    EXPECT_NE(o.Code, 0);
    EXPECT_EQ(o.Out, "");
    EXPECT_NE(o.Err.find(c.message), std::string::npos) << o.Err;
    EXPECT_EQ(Snapshot(FDir), before);
  }
}

TEST_F(HostProgram, InitCreatesOnceAndThenFindsTheDatabaseUpToDate) {
  // The pay folder does not exist yet, so the first init must create it; the second init is given
  // only the folder and must resolve it to company.db inside it.
  std::string db = FDir + "/pay/company.db";
  TOutcome first = Run({"init", "--connect", db});
  EXPECT_EQ(first.Code, 0) << first.Err;
  EXPECT_EQ(first.Out, "Created company database " + db + " with 83 tables\n");
  EXPECT_NO_THROW(payrun::host::CheckCompanyDatabaseFile(db));
  TOutcome second = Run({"init", "--connect", FDir + "/pay"});
  EXPECT_EQ(second.Out, "Company database " + db + " is up to date (83 tables)\n");
}

TEST_F(HostProgram, InitsAtOnceBothReportWhatTheyDid) {
  std::string db = FDir + "/company.db";
  std::vector<pid_t> children;
  // Three forked copies of the test process start init on the same database at once, each from its
  // own folder so that their .out and .err files do not clash.
  for (int i = 0; i < 3; ++i) {
    pid_t pid = fork();
    if (pid == 0) {
      std::string folder = FDir + "/run" + std::to_string(i);
      fs::create_directory(folder);
      TOutcome o = RunPayrun({{"init", "--connect", db}, folder, {{"TEMP", ""}}});
      // The forked copy writes its outcome to a file for the parent to read, then calls _exit so
      // that it does not go on running the test body and the later tests.
      std::ofstream(folder + "/result") << o.Code << "\n" << o.Out << o.Err;
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) waitpid(pid, nullptr, 0);
  int madeTables = 0, upToDate = 0;
  for (int i = 0; i < 3; ++i) {
    std::string result = ReadAll(FDir + "/run" + std::to_string(i) + "/result");
    SCOPED_TRACE(result);
    EXPECT_EQ(result.substr(0, 2), "0\n");
    // Exactly one run may have made the tables, either by creating the file or by adding all 83
    // tables to a file another run had just created; the other two must find it up to date.
    if (result == "0\nCreated company database " + db + " with 83 tables\n" ||
        result.rfind("0\nUpdated company database " + db + ": added 83 tables", 0) == 0)
      ++madeTables;
    else if (result == "0\nCompany database " + db + " is up to date (83 tables)\n")
      ++upToDate;
  }
  EXPECT_EQ(madeTables, 1);
  EXPECT_EQ(upToDate, 2);
  EXPECT_NO_THROW(payrun::host::CheckCompanyDatabaseFile(db));
}

TEST_F(HostProgram, InitIntoAFolderItMayNotWriteSaysSo) {
  std::string folder = FDir + "/readonly";
  fs::create_directory(folder);
  // Mode 0555 lets the folder be read but not written; as root that bit would not stop a write, so
  // the run then goes as nobody.
  chmod(folder.c_str(), 0555);
  // Both a file path and the bare folder with a trailing slash must fail with the same message,
  // and the folder must stay empty.
  for (const std::string& path : {folder + "/company.db", folder + "/"}) {
    SCOPED_TRACE(path);
    TOutcome o = RunPayrun({{"init", "--connect", path}, FDir, {{"TEMP", ""}}, TStdout::File, geteuid() == 0});
    EXPECT_NE(o.Code, 0);
    EXPECT_NE(o.Err.find("Cannot write in folder " + folder + ": Permission denied"), std::string::npos) << o.Err;
  }
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(HostProgram, CallRefusesWhatIsNoCompanyDatabaseWithoutChangingIt) {
  std::string foreign = FDir + "/notes.db";
  MakeForeignDatabase(foreign);
  // Text long enough to be read as a header but in no database format.
  std::ofstream(FDir + "/text.db") << "not a database at all, only text that is long enough";
  struct Case {
    std::string path;
    std::string message;
  } cases[] = {
      {foreign, "Not a company database: " + foreign + " has no table PAYPARA"},
      {FDir + "/text.db", "Not a company database: " + FDir + "/text.db is not a database file"},
      {"/dev/zero", "Not a company database: /dev/zero is not a database file"},
      {FDir + "/missing.db", "Company database not found: " + FDir + "/missing.db"},
      {"", "No company database given"},
      {":memory:", "Not a company database path: :memory:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.path + "]");
    auto before = Snapshot(FDir);
    TOutcome o = Run({"call", "--connect", c.path, "--year", "2024", "--month", "3", "--mode", "NONCLEAR", "--ui",
                      "none"});
    EXPECT_NE(o.Code, 0);
    EXPECT_NE(o.Err.find(c.message), std::string::npos) << o.Err;
    // No case may create, change or remove any file, so the foreign database keeps its row and the
    // missing file stays missing.
    EXPECT_EQ(Snapshot(FDir), before);
  }
  // Opening a device must not make a journal file beside it either.
  EXPECT_FALSE(fs::exists("/dev/zero-journal"));
}

TEST_F(HostProgram, UserFoldersComeFromTempOnly) {
  std::string db = Company();
  fs::create_directories(FDir + "/a/tmp");
  fs::create_directories(FDir + "/b/tmp");
  // The first run has only TMPDIR set; the second has both TEMP and TMPDIR; exit codes are not
  // checked, only the folders made.
  for (const auto& env : std::vector<std::map<std::string, std::string>>{
           {{"TEMP", ""}, {"TMPDIR", FDir + "/b/tmp"}}, {{"TEMP", FDir + "/a/tmp"}, {"TMPDIR", FDir + "/b/tmp"}}}) {
    RunPayrun({{"call", "--connect", db, "--year", "2024", "--month", "3", "--mode", "NONCLEAR", "--ui", "none"},
               FDir,
               env});
  }
  // The user folders appear beside the TEMP folder, under its parent a, and never under TMPDIR or
  // the current folder.
  EXPECT_TRUE(fs::is_directory(FDir + "/a/Quarnel/Temp/ORVIK8TMP"));
  EXPECT_FALSE(fs::exists(FDir + "/b/Quarnel"));
  EXPECT_FALSE(fs::exists(FDir + "/Quarnel"));
}

// What the host program would hand the library in a form it does not mean
// is refused before the library is loaded: the database stays as it was.
TEST_F(HostProgram, CallArgumentsTheLibraryWouldMisreadAreRefused) {
  std::string db = Company();
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--month", "65539"}, "--month 65539: the pay month is 1 to 12"},
      {{"--month", "0"}, "--month 0: the pay month is 1 to 12"},
      {{"--month", "13"}, "--month 13: the pay month is 1 to 12"},
      {{"--month", "-1"}, "the pay month is 1 to 12"},
      {{"--year", "24"}, "--year 24: the pay year has four digits"},
      {{"--mode", "transfer"}, "--mode transfer: not a run mode"},
      {{"--mode", ""}, "--mode : not a run mode"},
      {{"--mode", "NONCLEAR3"}, "--mode NONCLEAR3: not a run mode"},
      {{"--period", "202404"}, "--period 202404 is not the month of --year 2024 --month 3 (202403)"},
      {{"--period", "2024"}, "--period 2024 is not the month"},
      {{"--printer", "65536"}, "--printer 65536: not a printer number"},
  };
  // Taken once for all cases, so the database file and the folder must come through every refused
  // call unchanged.
  auto before = Snapshot(FDir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    std::map<std::string, std::string> call = {{"--connect", db}, {"--year", "2024"}, {"--month", "3"},
                                               {"--mode", "NONCLEAR"}, {"--ui", "none"}};
    // Each case replaces one option of an otherwise valid call; std::map sorts the options by
    // name, so the program must accept them in any order.
    call[c.args[0]] = c.args[1];
    std::vector<std::string> args = {"call"};
    for (const auto& [option, value] : call) args.insert(args.end(), {option, value});
    TOutcome o = Run(args);
    EXPECT_NE(o.Code, 0);
    EXPECT_NE(o.Err.find(c.message), std::string::npos) << o.Err;
    EXPECT_EQ(Snapshot(FDir), before);
  }
}

TEST_F(HostProgram, OutputThatCannotBeWrittenIsAnError) {
  std::string db = Company();
  // For each unwritable output both init and --help must exit 1 with the message on standard
  // error; the database already exists, so init has a line to print.
  for (TStdout out : {TStdout::DevFull, TStdout::ClosedPipe}) {
    SCOPED_TRACE(out == TStdout::DevFull ? "full disk" : "closed pipe");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"init", "--connect", db}, std::vector<std::string>{"--help"}}) {
      TOutcome o = Run(args, out);
      EXPECT_EQ(o.Code, 1) << o.Err;
      EXPECT_NE(o.Err.find("payrun: cannot write the output"), std::string::npos) << o.Err;
    }
  }
  // A normal run afterwards must succeed with nothing on standard error, so the failed writes left
  // the database sound.
  TOutcome written = Run({"init", "--connect", db});
  EXPECT_EQ(written.Code, 0);
  EXPECT_EQ(written.Err, "");
}

TEST_F(HostProgram, OverlongScriptFileIsRefusedUnread) {
  std::string script = FDir + "/huge.pas";
  // 2 << 20 is 2,097,152 characters inside a comment, over the limit of 1,048,576 that the message
  // names.
  std::ofstream(script) << "function GetValue: Integer; begin Result := 7 end; {" << std::string(2 << 20, 'x') << "}";
  TOutcome o = Run({"script", script});
  EXPECT_EQ(o.Code, 1);
  // The whole of standard error must be exactly this one line.
  EXPECT_EQ(o.Err, "payrun: " + script + ": Formula too long: more than 1048576 characters\n");
  // The same file rewritten short runs and prints 7, so the refusal came from the length and not
  // from the code in the file.
  std::ofstream(script) << "function GetValue: Integer; begin Result := 7 end;";
  EXPECT_EQ(Run({"script", script}).Out, "7\n");
}

// The staff salary and service point window of a real call: the person
// withholds, closes the pay run window and saves the deduction report that
// the preview shows as a PDF (the windows answered by a testing script).
TEST_F(HostProgram, WithheldCallSavesTheDeductionReportAsAPdf) {
  payrun::test::TCompanyFixture company;
  company.Insert("PAYPARA1", {{"YEAR", "2024"}, {"LOCK", "F"}});
  // SERV_DEC_CODE1 names the deduction code SALWH, which the ALLOWNCE row describes as "Salary
  // withheld" for the report.
  company.Insert("PAYPARA", {{"VERSION", 19.0}, {"SERV_DEC_CODE1", "SALWH"}});
  company.Insert("ALLOWNCE", {{"ALLOW_CODE", "SALWH"}, {"YEAR", "2024"}, {"DESC", "Salary withheld"}});
  company.Insert("CODE", {{"CODE", "G10"}, {"CATEGORY", "JOB"}, {"DAY", 10.0}});
  for (const auto& [code, name, salary] : {std::tuple{"E001", "Aminah", 3000.0}, std::tuple{"E002", "Bala", 1234.5}}) {
    company.Insert("EMPLOYEE", {{"EMP_NO", code}, {"EMP_NAME", name}, {"JOB_GRADE_CODE", "G10"}});
    company.Insert("EMPSERV", {{"EMP_NO", code}, {"USERID", "ADMIN"}, {"NEW_SALARY", salary}});
    company.Insert("P_HTRX", {{"EMPCODE", code}, {"PERIOD", "202403"}, {"CYCLE", "E"}});
  }
  const std::string pdf = FDir + "/deduction.pdf";
  // Each script line answers one modal window by form name; cancelling FormMain ends the call
  // without processing, and the report preview is then saved to the PDF.
  TOutcome o = WithheldCall(company.Path(), 3,
                            "modal ServPoint input PageControl1 1; press Button1; press BitBtnClose\n"
                            "modal FormMain press BitBtnCancel\n"
                            "preview save " +
                                pdf + "\n");
  EXPECT_EQ(o.Code, 0) << o.Err;
  const std::string record = ReadAll(FDir + "/ui-record");
  EXPECT_NE(record.find("preview Staff Salary & Service Point Deduction Report\n"), std::string::npos) << record;
  EXPECT_NE(record.find("action save " + pdf + "\n"), std::string::npos) << record;
  EXPECT_EQ(record.find("failure"), std::string::npos) << record;

  const std::string text = PdfText(pdf);
  SCOPED_TRACE(text);
  EXPECT_NE(text.find("Salary withheld"), std::string::npos);
  // -123.45 is 10 % of Bala's 1234.5, withheld as a negative amount.
  EXPECT_NE(text.find("-123.45"), std::string::npos);
  const size_t total = text.find("Grand Total");
  ASSERT_NE(total, std::string::npos);
  // The grand total is read from "Grand Total" to the end of its line, so a figure elsewhere on
  // the page cannot satisfy the check.
  const std::string totalLine = text.substr(total, text.find('\n', total) - total);
  // The total is -(300 + 123.45) = -423.45, the withholding of both employees.
  EXPECT_NE(totalLine.find("-423.45"), std::string::npos) << totalLine;
}

// A company that a real pay run can pay: the year 2024, pay group PG1 with
// March and April, and employee E001 (Aminah, job grade G10) on a salary of
// 3,000.00 for user ADMIN.
static void SeedPayableEmployee(payrun::test::TCompanyFixture& company) {
  // Wraps EncodeDate in a Variant so that date columns get real date values.
  const auto date = [](int y, int m, int d) { return Variant::FromDate(EncodeDate(y, m, d)); };
  company.Insert("PAYPARA1", {{"YEAR", "2024"}, {"LOCK", "F"}});
  company.Insert("PPARA_DR", {{"YEAR", "2024"}, {"DAY_DESC", "S"}, {"DAILY_HOUR", 8.0}});
  company.Insert("PGRP_HDR", {{"PAY_GROUP", "PG1"},
                              {"YEAR", 2024},
                              {"START_DATE", date(2024, 1, 1)},
                              {"END_DATE", date(2024, 12, 31)},
                              {"HOURWORK", 8.0}});
  // The period strings are 202403 and 202404; March ends on the 31st and April on the 30th.
  for (int month : {3, 4})
    company.Insert("PGRP_TRX", {{"PAY_GROUP", "PG1"},
                                {"YEAR", 2024},
                                {"PERIOD", "20240" + std::to_string(month)},
                                {"START_DATE", date(2024, month, 1)},
                                {"MID_DATE", date(2024, month, 15)},
                                {"END_DATE", date(2024, month, month == 3 ? 31 : 30)}});
  company.Insert("CODE", {{"CODE", "G10"}, {"CATEGORY", "JOB"}, {"DAY", 10.0}});
  company.Insert("EMPLOYEE", {{"EMP_NO", "E001"},
                              {"EMP_NAME", "Aminah"},
                              {"JOB_GRADE_CODE", "G10"},
                              {"PAY_GROUP", "PG1"},
                              {"PAY_TYPE", "S"},
                              {"BASE_WAGE", 3000.0},
                              {"HIRED_DATE", date(2020, 1, 1)}});
  company.Insert("EMPLOYMT", {{"EMP_NO", "E001"}});
  company.Insert("EMPSERV", {{"EMP_NO", "E001"}, {"USERID", "ADMIN"}, {"NEW_SALARY", 3000.0}});
  company.Insert("EMP_PROS", {{"EMP_CODE", "E001"},
                              {"ID", 1},
                              {"PAY_EFFECTIVE_DATE", date(2020, 1, 1)},
                              {"PROGRESSION_DATE", date(2020, 1, 1)},
                              {"NEW_SALARY", 3000.0},
                              {"PERCENT", 100.0}});
}

// The whole withholding scheme through the host program on a small company
// that a real run can pay: March is paid, 10 % of the salary is withheld
// and the nested "DEDUCT" run takes it off March's pay; April is paid, the
// withheld amount is refunded and the nested "REFUND" run pays it back; the
// withheld report then shows nothing outstanding.
TEST_F(HostProgram, WithheldCallsWithholdAndRefundThroughRealPayRuns) {
  payrun::test::TCompanyFixture company;
  SeedPayableEmployee(company);
  company.Insert("PAYPARA", {{"VERSION", 19.0}, {"SERV_DEC_CODE1", "SALWH"}, {"PAYMENT_CODE1", "SALRF"}});
  company.Insert("ALLOWNCE", {{"ALLOW_CODE", "SALWH"}, {"YEAR", "2024"}, {"DESC", "Salary withheld"}});
  company.Insert("ALLOWNCE", {{"ALLOW_CODE", "SALRF"}, {"YEAR", "2024"}, {"DESC", "Salary refund"}});

  // The month's pay run, with the transfer rows the suite hands it: only the employee's pay header.
  auto payRun = [&](int month) {
    // TABLE_REF is emptied and reseeded before each run, so the transfer brings only the
    // employee's pay header row.
    company.Connection().Execute("DELETE FROM TABLE_REF");
    company.Insert(
        "TABLE_REF",
        {{"USERID", "ADMIN"}, {"EMP_NO", "E001"}, {"TABLE_NAME", "P_HTRX"}, {"FIELD", "ISLOCK"}, {"VALUE", 0}});
    TOutcome o =
        Run({"call", "--connect", company.Path(), "--user", "ADMIN", "--year", "2024", "--month", std::to_string(month),
             "--mode", "NONCLEAR2", "--operation", "STD_PAY", "--cycle", "1", "--ui", "none"});
    EXPECT_EQ(o.Code, 0) << o.Out << o.Err;
  };
  // The window of the month, driven by a testing script; returns what the toolkit recorded.
  auto withheldCall = [&](int month, const std::string& script) {
    TOutcome o = WithheldCall(company.Path(), month, script);
    EXPECT_EQ(o.Code, 0) << o.Err;
    const std::string record = ReadAll(FDir + "/ui-record");
    // A record that begins with "box " means a message box came up, which a clean call never
    // shows.
    EXPECT_NE(record.substr(0, 4), "box ") << record;  // no message box came up
    EXPECT_EQ(record.find("failure"), std::string::npos) << record;
    return record;
  };
  // The amount of one allowance or deduction line in the pay detail of a period for E001.
  auto payLine = [&](const std::string& period, const std::string& code) {
    return company.Value("P_DTRXAW", "AMOUNT",
                         {{"PERIOD", period}, {"CYCLE", "E"}, {"EMPCODE", "E001"}, {"ALLW_DED_CODE", code}});
  };
  auto nett = [&](const std::string& period) {
    return company.Value("P_HTRX", "NETT_WAGE", {{"PERIOD", period}, {"CYCLE", "E"}, {"EMPCODE", "E001"}});
  };
  // The "Grand Total" line of a saved report, each run of blanks made one.
  auto grandTotal = [](const std::string& pdf) {
    const std::string text = PdfText(pdf);
    const size_t at = text.find("Grand Total");
    if (at == std::string::npos) return "no Grand Total in: " + text;
    std::string line;
    for (char c : text.substr(at, text.find('\n', at) - at))
      if (c != ' ' || line.back() != ' ') line += c;
    return line;
  };

  payRun(3);
  // Before withholding, March's nett pay is the whole salary of 3000.
  EXPECT_EQ(nett("202403").AsDouble(), 3000.0);
  const std::string deduction = FDir + "/deduction.pdf";
  withheldCall(3,
               "modal ServPoint input PageControl1 1; press Button1; press BitBtnClose\n"
               "modal FormMain press BitBtnProcess\n"
               "modal FormInit press BitBtnClose\n"
               "preview save " +
                   deduction + "\n");
  // 10 % of 3000 is withheld: 300 is stored as owed, the transfer row and the pay line carry -300,
  // and nett pay falls to 3000 - 300 = 2700.
  EXPECT_EQ(
      company.Value("S_WITHHOLD", "AMOUNT", {{"EMP_NO", "E001"}, {"PERIOD", "202403"}, {"ALLW_DED_CODE", "SALWH"}})
          .AsDouble(),
      300.0);
  EXPECT_EQ(
      company.Value("TABLE_REF", "VALUE", {{"USERID", "ADMIN"}, {"EMP_NO", "E001"}, {"FIELD", "SALWH"}}).AsDouble(),
      -300.0);
  EXPECT_EQ(payLine("202403", "SALWH").AsDouble(), -300.0);
  EXPECT_EQ(nett("202403").AsDouble(), 2700.0);
  EXPECT_EQ(grandTotal(deduction), "Grand Total -300.00");

  payRun(4);
  EXPECT_EQ(nett("202404").AsDouble(), 3000.0);
  const std::string refund = FDir + "/refund.pdf", withheld = FDir + "/withheld.pdf";
  // The script switches ServPoint to its refund side, processes, and saves two previews: the
  // refund report and then the withheld report.
  withheldCall(4,
               "modal ServPoint press Button2; input PageControl1 4; press Button3; press BitBtnClose\n"
               "modal FormMain press BitBtnProcess\n"
               "modal FormInit press BitBtnClose\n"
               "preview save " +
                   refund +
                   "\n"
                   "preview save " +
                   withheld + "\n");
  // The refund is paid as a +300 SALRF line, so April's nett is 3000 + 300 = 3300, while March's
  // deduction line stays as it was.
  EXPECT_EQ(payLine("202404", "SALRF").AsDouble(), 300.0);
  EXPECT_EQ(nett("202404").AsDouble(), 3300.0);
  EXPECT_EQ(payLine("202403", "SALWH").AsDouble(), -300.0);
  // The refund updates the one withholding row with its period and amount instead of adding a
  // second row.
  const auto refunded = company.Rows("S_WITHHOLD", {{"EMP_NO", "E001"}});
  ASSERT_EQ(refunded.size(), 1u);
  EXPECT_EQ(refunded[0]["REFUND_PERIOD"].AsString(), "202404");
  EXPECT_EQ(refunded[0]["REFUND_AMOUNT"].AsDouble(), 300.0);
  EXPECT_EQ(grandTotal(refund), "Grand Total 300.00");
  // Withheld, refunded, balance.
  EXPECT_EQ(grandTotal(withheld), "Grand Total 300.00 300.00 0.00");
}

// A formula allowance in an ordinary call of the real library: the line the
// transfer brings is valued from the header's basic pay; a formula that
// cannot be evaluated leaves an error-log row that names the employee.
TEST_F(HostProgram, FormulaAllowanceOfAnOrdinaryCall) {
  struct TCase {
    const char* Formula;
    double Amount;
    const char* Logged;  // the start of the error-log line, or empty
  };
  // In the good case 3000 / 26 * 2 = 230.769..., stored as 230.77; the broken formula leaves the
  // amount at 0 and logs an error.
  for (const TCase& c : {TCase{"A01 / 26 * 2", 230.77, ""},
                         TCase{"A01 / ", 0.0, "Employee# E001 - Formula error in ATTEND: "}}) {
    SCOPED_TRACE(c.Formula);
    payrun::test::TCompanyFixture company;
    SeedPayableEmployee(company);
    company.Insert("ALLOWNCE", {{"ALLOW_CODE", "ATTEND"},
                                {"YEAR", "2024"},
                                {"DESC", "Attendance"},
                                {"IS_PCB", "T"},
                                {"FORMULA_CODE", "ATTEND"},
                                {"ACTUAL_FORMULA", c.Formula}});
    // The FORMULA row ties the field VA01 to the BASIC column of P_HTRX, the header's basic pay.
    company.Insert("FORMULA", {{"FIELD", "VA01"}, {"DESC", "Basic pay"}, {"FIELDTABLE", "BASIC"}, {"TABLE", "P_HTRX"}});
    // The transfer row asks the run to bring an ATTEND line for E001 into the pay detail.
    company.Insert("TABLE_REF",
                   {{"USERID", "ADMIN"}, {"EMP_NO", "E001"}, {"TABLE_NAME", "P_DTRXAW"}, {"FIELD", "ATTEND"}, {"VALUE", 0}});
    TOutcome o = Run({"call", "--connect", company.Path(), "--user", "ADMIN", "--year", "2024", "--month", "3",
                      "--mode", "NONCLEAR2", "--operation", "STD_PAY", "--cycle", "1", "--ui", "none"});
    EXPECT_EQ(o.Code, 0) << o.Out << o.Err;
    EXPECT_EQ(company.Value("P_HTRX", "BASIC", {{"PERIOD", "202403"}, {"CYCLE", "E"}, {"EMPCODE", "E001"}}).AsDouble(),
              3000.0);
    EXPECT_EQ(company
                  .Value("P_DTRXAW", "AMOUNT",
                         {{"PERIOD", "202403"}, {"CYCLE", "E"}, {"EMPCODE", "E001"}, {"ALLW_DED_CODE", "ATTEND"}})
                  .AsDouble(),
              c.Amount);
    // The errors command prints the error log of the database for the user; an empty Logged means
    // no formula error may appear there.
    const std::string errors = Run({"errors", "--connect", company.Path(), "--user", "ADMIN"}).Out;
    if (*c.Logged)
      EXPECT_NE(errors.find(c.Logged), std::string::npos) << errors;
    else
      EXPECT_EQ(errors.find("Formula error"), std::string::npos) << errors;
  }
}
