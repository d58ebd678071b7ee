#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <random>
#include <regex>
#include <set>
#include <sstream>

#include "host/DelimeterList.h"
#include "host/Utilities.h"
#include "platform/rtl/Exceptions.h"

using namespace payrun::host;
using namespace payrun::platform::rtl;

TEST(RoundDecimals, HalfAwayFromZeroOnTheFifteenDigitValue) {
  struct Case {
    double in;
    int n;
    double out;
  } cases[] = {
      {2.675, 2, 2.68},   {1.005, 2, 1.01},    {2.3449, 2, 2.34},   {2.349, 2, 2.35},  {-2.345, 2, -2.35},
      {-2.344, 2, -2.34}, {0.125, 2, 0.13},    {2.5, 0, 3},         {-2.5, 0, -3},     {1234567.125, 2, 1234567.13},
      {0.0049999, 2, 0},  {99.995, 2, 100},    {1.23456789, 4, 1.2346}, {5.55, 1, 5.6}, {8.325, 2, 8.33},
      {0.285, 2, 0.29},   {1.0000000049, 9, 1.000000005},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(RoundDecimals(c.in, c.n), c.out) << c.in << " to " << c.n;
}

// The rounding as first written: the value with the half added, written
// with 15 significant digits and read back, then cut to its whole part.
double RoundDecimalsThroughText(double value, int decimals) {
  double s = 1;
  for (int i = 0; i < decimals; ++i) s *= 10;
  const double c = value * s;
  const double f10 = Currency::FromDouble((c - std::trunc(c)) * 10).ToDouble();
  const double f = std::trunc(f10 + (f10 < 0 ? -0.5 : 0.5)) / 10;
  const double h = c + (f >= 0.5 ? 0.5 : (f <= -0.5 ? -0.5 : 0.0));
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", h);
  const double result = std::trunc(std::strtod(buf, nullptr)) / s;
  return IsNearZero(result) ? 0.0 : result;
}

TEST(RoundDecimals, AgreesWithTheFifteenDigitTextOnEveryKindOfValue) {
  std::mt19937_64 random(20261213);
  std::uniform_real_distribution<double> amount(-2e6, 2e6), unit(0, 1);
  std::uniform_int_distribution<int> places(0, 9), exponent(-12, 16);
  for (int i = 0; i < 200000; ++i) {
    const int n = places(random);
    double v = amount(random);
    switch (i % 4) {
      case 1:  // a whole number of cents and a hair either side
        v = std::round(v * 100) / 100 + (unit(random) - 0.5) * 1e-12;
        break;
      case 2:  // just under a half or a whole at the rounding place
        v = (std::trunc(v) + 0.5 - unit(random) * 1e-13) / std::pow(10.0, n);
        break;
      case 3:  // any magnitude
        v = (unit(random) - 0.5) * std::pow(10.0, exponent(random));
        break;
    }
    const double expected = RoundDecimalsThroughText(v, n);
    const double got = RoundDecimals(v, n);
    ASSERT_TRUE(got == expected && std::signbit(got) == std::signbit(expected))
        << std::setprecision(17) << v << " to " << n << ": " << got << " instead of " << expected;
  }
}

TEST(RoundDecimals, ResultNearZeroIsExactlyZeroNotNegativeZero) {
  double r = RoundDecimals(-0.004, 2);
  EXPECT_EQ(r, 0.0);
  EXPECT_FALSE(std::signbit(r));
  EXPECT_TRUE(IsNearZero(0.000000009));
  EXPECT_FALSE(IsNearZero(0.00000001));
  EXPECT_FALSE(IsNearZero(-0.00000001));
  EXPECT_THROW(RoundDecimals(1, 10), EConvertError);
}

TEST(Periods, PeriodOf) {
  EXPECT_EQ(PeriodOf(2024, 3, 0), "202403");
  EXPECT_EQ(PeriodOf(2024, 3, 1), "032024");
  EXPECT_EQ(PeriodOf(2024, 12, 0), "202412");
  EXPECT_EQ(PeriodOf(2024, 0, 0), "202400");
  EXPECT_EQ(PeriodOf(0, 5, 0), "");
  EXPECT_EQ(PeriodOf(0, 0, 0), "");
  EXPECT_EQ(PeriodOf(2024, 3, 7), "");
  EXPECT_EQ(PeriodOfDate(0, EncodeDate(2024, 11, 30)), "202411");
  EXPECT_EQ(PeriodOfDate(1, EncodeDate(2024, 11, 30)), "112024");
}

TEST(Periods, ShiftingAndBounds) {
  EXPECT_EQ(PreviousPeriod("202403"), "202402");
  EXPECT_EQ(PreviousPeriod("202401"), "202312");
  EXPECT_EQ(ShiftPeriod(1, EncodeDate(2024, 1, 31)), "202402");
  EXPECT_EQ(ShiftPeriod(-13, EncodeDate(2024, 1, 31)), "202212");
  EXPECT_EQ(ShiftPeriod(11, EncodeDate(2024, 2, 29)), "202501");
  EXPECT_EQ(PeriodStart("202402"), EncodeDate(2024, 2, 1));
  EXPECT_EQ(PeriodEnd("202402"), EncodeDateTime(2024, 2, 29, 23, 59, 59, 999));
  EXPECT_EQ(PeriodEnd("202302"), EncodeDateTime(2023, 2, 28, 23, 59, 59, 999));
  EXPECT_EQ(PeriodYear("202403"), 2024);
  EXPECT_EQ(PeriodMonth("202403"), 3);
  EXPECT_EQ(PeriodYear(""), 0);
  EXPECT_EQ(PeriodMonth(""), 0);
}

TEST(Periods, YearsSinceCountsWholeMonths) {
  EXPECT_EQ(YearsSince("202403", EncodeDate(1964, 3, 31)), Currency::FromInt(60));
  EXPECT_EQ(YearsSince("202403", EncodeDate(1964, 4, 1)), Currency::FromDouble(59.9167));
  EXPECT_EQ(YearsSince("202403", EncodeDate(2024, 9, 1)), Currency::FromDouble(-0.5));
  EXPECT_EQ(YearsSince("202403", NoDate), Currency());
  EXPECT_EQ(YearsSince("202403", -5), Currency());
}

TEST(Periods, BadPeriodTextsRaiseErrorsNamingTheText) {
  struct Case {
    const char* period;
    const char* fragment;
  } cases[] = {
      {"202413", "'202413' is not a valid date"}, {"202400", "'202400' is not a valid date"},
      {"2024AB", "'2024AB' is not a valid date"}, {"20243", "'20243' is not a valid date"},
      {"", "'' is not a valid date"},
  };
  for (const Case& c : cases) {
    for (auto fn : {PeriodStart, PeriodEnd}) {
      try {
        fn(c.period);
        ADD_FAILURE() << c.period;
      } catch (const EConvertError& e) {
        EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
      }
    }
    EXPECT_THROW(PreviousPeriod(c.period), EConvertError) << c.period;
  }
  try {
    PeriodYear("20X403");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'20X4' is not a valid integer value (period '20X403')");
  }
  EXPECT_THROW(PeriodMonth("2024-3"), EConvertError);
  EXPECT_THROW(PeriodOf(2024, 13, 0), EConvertError);
}

TEST(DelimeterList, KeepsNonBlankPiecesInOrder) {
  struct Case {
    const char* text;
    std::vector<std::string> items;
  } cases[] = {
      {"A;;B; ;C;", {"A", "B", "C"}},
      {"", {}},
      {";;", {}},
      {" OT1 ;OT2", {" OT1 ", "OT2"}},
      {"ONLY", {"ONLY"}},
  };
  TDelimeterList list(';');
  for (const Case& c : cases) {
    list.SetText(c.text);
    ASSERT_EQ(list.LastIndex(), static_cast<int>(c.items.size()) - 1) << c.text;
    for (int i = 0; i <= list.LastIndex(); ++i) EXPECT_EQ(list.Item(i), c.items[static_cast<size_t>(i)]);
  }
  EXPECT_THROW(list.Item(5), EInvalidOperation);
}

class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/payrun-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    FDir = tmpl;
  }
  void TearDown() override { (void)!std::system(("rm -rf '" + FDir + "'").c_str()); }
  std::string FDir;
};

TEST_F(TempFolder, AppendLogWritesOneLinePerEntry) {
  std::string file = FDir + "/a/b/orvik.log";
  AppendLogTo(file, "Process Claim", "SELECT * FROM MEDICAL");
  AppendLogTo(file, "Second", "line");
  std::ifstream in(file);
  std::stringstream all;
  all << in.rdbuf();
  std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d Process Claim - SELECT \* FROM MEDICAL\n)"
                  R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d Second - line\n)");
  EXPECT_TRUE(std::regex_match(all.str(), line)) << all.str();
}

TEST_F(TempFolder, AppendLogWithBlankCategoryWritesNothing) {
  std::string file = FDir + "/x/orvik.log";
  AppendLogTo(file, "  ", "message");
  struct stat st {};
  EXPECT_NE(stat((FDir + "/x").c_str(), &st), 0);
}

TEST_F(TempFolder, AppendLogErrorsNameThePathAndReason) {
  std::string blocker = FDir + "/file";
  std::ofstream(blocker) << "x";
  try {
    AppendLogTo(blocker + "/sub/orvik.log", "Cat", "msg");
    FAIL();
  } catch (const EOSError& e) {
    EXPECT_NE(std::string(e.what()).find(blocker), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("Not a directory"), std::string::npos) << e.what();
  }
  if (geteuid() != 0) {
    std::string ro = FDir + "/ro";
    ForceDirectories(ro);
    chmod(ro.c_str(), 0500);
    EXPECT_THROW(AppendLogTo(ro + "/orvik.log", "Cat", "msg"), EOSError);
  }
  // /proc refuses new files even for root.
  EXPECT_THROW(AppendLogTo("/proc/payrun-no-such/orvik.log", "Cat", "msg"), EOSError);
}

TEST_F(TempFolder, ForceDirectoriesCreatesMissingParents) {
  ForceDirectories(FDir + "/one/two/three/");
  struct stat st {};
  EXPECT_EQ(stat((FDir + "/one/two/three").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  ForceDirectories(FDir + "/one/two/three");  // exists already: fine
}

TEST(Folders, TempBaseIsTheParentOfTemp) {
  const char* oldTemp = std::getenv("TEMP");
  const char* oldTmpdir = std::getenv("TMPDIR");
  std::string savedTemp = oldTemp ? oldTemp : "", savedTmpdir = oldTmpdir ? oldTmpdir : "";
  struct Case {
    const char* temp;
    const char* tmpdir;
    const char* base;
  } cases[] = {
      {"/home/pay/AppData/Local/Temp", nullptr, "/home/pay/AppData/Local/"},
      {"/tmp/", nullptr, "/"},
      {"/tmp", nullptr, "/"},
      {"   ", "/var/tmp", ""},
      {nullptr, "/var/tmp", ""},  // TMPDIR is not read
      {nullptr, nullptr, ""},
      {"relative", nullptr, ""},
      {"relative/sub", nullptr, ""},  // never under the current folder
  };
  for (const Case& c : cases) {
    if (c.temp) setenv("TEMP", c.temp, 1); else unsetenv("TEMP");
    if (c.tmpdir) setenv("TMPDIR", c.tmpdir, 1); else unsetenv("TMPDIR");
    EXPECT_EQ(TempBase(), c.base) << (c.temp ? c.temp : "(unset)");
  }
  if (oldTemp) setenv("TEMP", savedTemp.c_str(), 1); else unsetenv("TEMP");
  if (oldTmpdir) setenv("TMPDIR", savedTmpdir.c_str(), 1); else unsetenv("TMPDIR");
}

TEST(Folders, AppFolderIsTheProgramsFolderAndFolderValuesEndWithASlash) {
  std::string app = AppFolder();
  ASSERT_FALSE(app.empty());
  EXPECT_EQ(app.back(), '/');
  struct stat st {};
  EXPECT_EQ(stat((app + "host_tests").c_str(), &st), 0);
  EXPECT_EQ(FolderValue("/tmp"), "/tmp/");
  EXPECT_EQ(FolderValue("/tmp/"), "/tmp/");
  EXPECT_EQ(FolderValue("  "), "");
}

TEST(UniqueIds, AreHexIncreasingAndDifferAcrossProcesses) {
  std::string previous;
  std::set<std::string> seen;
  for (int i = 0; i < 10000; ++i) {
    std::string id = NewIdText();
    ASSERT_EQ(id.size(), 32u);
    ASSERT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    ASSERT_LT(previous, id);
    previous = id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 10000u);
  // A child process draws its own ids: none may equal ours.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    std::string id = NewIdText();
    (void)!write(fds[1], id.data(), id.size());
    _exit(0);
  }
  close(fds[1]);
  char buf[33] = {};
  ASSERT_EQ(read(fds[0], buf, 32), 32);
  close(fds[0]);
  EXPECT_NE(std::string(buf), NewIdText());
  EXPECT_EQ(seen.count(buf), 0u);
}

TEST(IfThen, PicksByFlag) {
  EXPECT_EQ(IfThenText(true, "a", "b"), "a");
  EXPECT_EQ(IfThenText(false, "a", "b"), "b");
  EXPECT_EQ(IfThenInt(false, 1, 2), 2);
}
