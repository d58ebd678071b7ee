#include "host/Utilities.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Text.h"

namespace payrun::host {

using platform::rtl::EConvertError;
using platform::rtl::EOSError;
namespace rtl = platform::rtl;

// ---- Rounding -------------------------------------------------------------

bool IsNearZero(double x) { return x > -0.00000001 && x < 0.00000001; }

namespace {

// The whole part of h once h is written with 15 significant digits and read
// back. Writing moves h by at most half a unit of its 15th digit, less than
// |h| * 1e-14; when h is further than that from the next whole number away
// from zero (and small enough for the 15 digits to reach the units), the
// whole part is the one h already has, and the text is not needed.
double WholePartOf15Digits(double h) {
  const double magnitude = std::fabs(h);
  if (magnitude < 1e14) {
    const double whole = std::trunc(h);
    const double gap = h >= 0 ? whole + 1 - h : h - (whole - 1);
    if (gap > magnitude * 1e-14) return whole;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", h);
  return std::trunc(std::strtod(buf, nullptr));
}

}  // namespace

double RoundDecimals(double value, int decimals) {
  if (decimals < 0 || decimals > 9) throw EConvertError("RoundDecimals: " + std::to_string(decimals) + " decimals is out of range 0 to 9");
  std::int64_t s = 1;
  for (int i = 0; i < decimals; ++i) s *= 10;
  const double c = value * static_cast<double>(s);
  // The fraction rounded half away from zero to one decimal, worked out on
  // ten times the fraction held as money.
  const double f10 = Currency::FromDouble((c - std::trunc(c)) * 10).ToDouble();
  const double f = std::trunc(f10 + (f10 < 0 ? -0.5 : 0.5)) / 10;
  const double g = f >= 0.5 ? 0.5 : (f <= -0.5 ? -0.5 : 0.0);
  const double r = WholePartOf15Digits(c + g);
  const double result = r / static_cast<double>(s);
  return IsNearZero(result) ? 0.0 : result;
}

// ---- Periods --------------------------------------------------------------

namespace {

std::string Two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

std::string FormatPeriod(int format, TDateTime date) {
  rtl::DateParts p = rtl::DecodeDate(date);
  if (format == 0) return std::to_string(p.Year) + Two(p.Month);
  if (format == 1) return Two(p.Month) + std::to_string(p.Year);
  return "";
}

int PeriodNumberPart(std::string_view period, size_t from, size_t length) {
  std::string part(period.substr(std::min(from, period.size()), length));
  auto v = rtl::TryStrToInt(part);
  if (!v || part.find_first_not_of("0123456789") != std::string::npos)
    throw EConvertError("'" + part + "' is not a valid integer value (period '" + std::string(period) + "')");
  return static_cast<int>(*v);
}

// Year and month of a period that must be a valid "YYYYMM".
rtl::DateParts ValidPeriod(std::string_view period) {
  bool ok = period.size() == 6 && period.find_first_not_of("0123456789") == std::string_view::npos;
  int year = ok ? PeriodYear(period) : 0;
  int month = ok ? PeriodMonth(period) : 0;
  if (!ok || year < 1 || month < 1 || month > 12)
    throw EConvertError("'" + std::string(period) + "' is not a valid date: a period is written YYYYMM");
  return rtl::DateParts{year, month, 1};
}

}  // namespace

std::string PeriodOf(int year, int month, int format) {
  if (year == 0) return "";
  if (month == 0) return std::to_string(year) + "00";
  return FormatPeriod(format, rtl::EncodeDate(year, month, 1));
}

std::string PeriodOfDate(int format, TDateTime date) { return FormatPeriod(format, date); }

std::string ShiftPeriod(int months, TDateTime date) { return FormatPeriod(0, rtl::IncMonth(date, months)); }

std::string PreviousPeriod(std::string_view period) { return ShiftPeriod(-1, PeriodEnd(period)); }

int PeriodYear(std::string_view period) { return period.empty() ? 0 : PeriodNumberPart(period, 0, 4); }

int PeriodMonth(std::string_view period) { return period.empty() ? 0 : PeriodNumberPart(period, 4, 2); }

TDateTime PeriodStart(std::string_view period) {
  rtl::DateParts p = ValidPeriod(period);
  return rtl::EncodeDate(p.Year, p.Month, 1);
}

TDateTime PeriodEnd(std::string_view period) {
  rtl::DateParts p = ValidPeriod(period);
  return rtl::EncodeDateTime(p.Year, p.Month, rtl::DaysInMonth(p.Year, p.Month), 23, 59, 59, 999);
}

Currency YearsSince(std::string_view period, TDateTime date) {
  if (!(date > 0)) return Currency();
  rtl::DateParts d = rtl::DecodeDate(date);
  int months = (12 * PeriodYear(period) + PeriodMonth(period)) - (12 * d.Year + d.Month);
  return Currency::FromDouble(months / 12.0);
}

// ---- Files and folders ----------------------------------------------------

std::string AppFolder() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  std::string path(buf, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string TempBase() {
  // TEMP only: TMPDIR (set on most systems to /tmp) would put the user's
  // folders at the root of the file system.
  const char* env = std::getenv("TEMP");
  std::string t = env ? env : "";
  if (rtl::IsBlank(t) || t.front() != '/') return "";
  do {
    t.pop_back();
  } while (!t.empty() && t.back() != '/');
  return t;
}

std::string FolderValue(std::string_view folder) {
  if (rtl::IsBlank(folder)) return "";
  std::string f(folder);
  if (f.back() != '/') f.push_back('/');
  return f;
}

void ForceDirectories(const std::string& folder) {
  if (folder.empty()) return;
  std::string path;
  size_t pos = 0;
  while (pos != std::string::npos) {
    pos = folder.find('/', pos + 1);
    path = folder.substr(0, pos);
    if (path.empty() || path == "/") continue;
    if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) throw EOSError("Cannot create folder " + path, errno);
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) throw EOSError("Cannot create folder " + path, errno);
    if (!S_ISDIR(st.st_mode)) throw EOSError("Cannot create folder " + path, ENOTDIR);
  }
}

void AppendLogTo(const std::string& logFile, std::string_view category, std::string_view message) {
  if (rtl::IsBlank(category)) return;
  size_t slash = logFile.rfind('/');
  if (slash != std::string::npos && slash > 0) ForceDirectories(logFile.substr(0, slash));
  std::string line = rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", rtl::Now()) + " " + std::string(category) + " - " +
                     std::string(message) + "\n";
  int fd = open(logFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) throw EOSError("Cannot open log file " + logFile, errno);
  struct stat st {};
  off_t before = fstat(fd, &st) == 0 ? st.st_size : -1;
  ssize_t written = write(fd, line.data(), line.size());
  int err = errno;
  if (written != static_cast<ssize_t>(line.size())) {
    // Take back a partial line so that the file holds whole lines only.
    if (written > 0 && before >= 0) (void)!ftruncate(fd, before);
    close(fd);
    throw EOSError("Cannot write log file " + logFile, written < 0 ? err : ENOSPC);
  }
  if (close(fd) != 0) throw EOSError("Cannot write log file " + logFile, errno);
}

void AppendLog(std::string_view category, std::string_view message) {
  AppendLogTo(AppFolder() + "orvik.log", category, message);
}

// ---- Ids ------------------------------------------------------------------

std::string NewIdText() {
  // High 64 bits: milliseconds since 1970 (48 bits) and a 16-bit sequence;
  // low 64 bits: a random number drawn once per process. Ids of one process
  // only grow; ids of two processes differ in their low half.
  static std::mutex lock;
  static std::uint64_t lastHigh = 0;
  static std::uint64_t processPart = 0;
  static pid_t owner = 0;
  std::lock_guard<std::mutex> guard(lock);
  // A forked child inherits these values; it draws its own part.
  if (processPart == 0 || owner != getpid()) {
    owner = getpid();
    std::uint64_t r = 0;
    if (getrandom(&r, sizeof r, 0) != static_cast<ssize_t>(sizeof r)) throw EOSError("Cannot make a unique id", errno);
    processPart = r ^ (static_cast<std::uint64_t>(getpid()) << 1) ^ 1;
  }
  auto ms = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::system_clock::now().time_since_epoch())
                                           .count());
  std::uint64_t high = ms << 16;
  if (high <= lastHigh) high = lastHigh + 1;
  lastHigh = high;
  char buf[33];
  std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(high),
                static_cast<unsigned long long>(processPart));
  return buf;
}

}  // namespace payrun::host
