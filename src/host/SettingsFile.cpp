/*
 * Reads the suite's INI-style settings file into the PATH and SECURITY values the library uses,
 * collecting a warning for each skipped line and for a file that cannot be read. Read opens only
 * regular files and hands the whole text to Parse. Parse walks it line by line, tracks the current
 * section and keeps the first value of each known key. It then fills the temporary-folder defaults
 * and resolves each relative path against the settings file's folder.
 */
#include "host/SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/Utilities.h"
#include "platform/rtl/Text.h"

namespace payrun::host {

using platform::rtl::SameText;

namespace {

// Blanks around sections, keys and values: spaces and tabs (and the CR of a
// CR LF line end).
std::string_view TrimBlanks(std::string_view s) {
  // Vertical tab and form feed also count as blanks.
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view Unquote(std::string_view v) {
  // Quotes are removed only when both ends carry the same quote, so "'a\"" stays as it is.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
  return v;
}

// A value naming a folder or a file: relative ones are taken from the
// settings file's folder, never from the caller's current folder.
std::string Resolve(const std::string& value, const std::string& settingsPath) {
  // An empty value stays empty, and a settings path without a "/" leaves the value relative;
  // "/srv/p/ORVIK.ini" with "share" gives "/srv/p/share".
  if (value.empty() || value.front() == '/') return value;
  size_t slash = settingsPath.rfind('/');
  std::string base = slash == std::string::npos ? std::string() : settingsPath.substr(0, slash + 1);
  if (base.empty()) return value;
  return base + value;
}

// Keeps the first value of a key, as the suite's other programs do.
void Take(std::string& target, bool& seen, std::string_view value) {
  // An empty first value still counts, so later lines for the same key are ignored.
  if (seen) return;
  seen = true;
  target = std::string(value);
}

// A short, printable excerpt of a skipped line for the log.
std::string Excerpt(std::string_view line) {
  std::string e;
  // Control bytes become '?' and the excerpt stops at 60 characters, with "..." marking more;
  // bytes above 127 are kept.
  for (char c : line.substr(0, 60)) e.push_back(static_cast<unsigned char>(c) < ' ' ? '?' : c);
  if (line.size() > 60) e += "...";
  return e;
}

}  // namespace

TSettingsFile TSettingsFile::Parse(std::string_view text, const std::string& path) {
  TSettingsFile s;
  s.Path = path;
  // A leading UTF-8 byte order mark is dropped so that the first line parses as usual.
  if (text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0) text.remove_prefix(3);
  bool seenShare = false, seenDir = false, seenTemp = false, seenWork = false, seenCredentials = false;
  std::string section;
  int lineNumber = 0;
  size_t pos = 0;
  // Lines end at LF, and a last line without one is still read; the line number counts every line,
  // blank and comment lines included.
  while (pos < text.size()) {
    ++lineNumber;
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = TrimBlanks(text.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      size_t close = line.find(']');
      if (close != std::string_view::npos) {
        // The section name is the trimmed text up to the first "]", and anything after it is
        // ignored; a "[" line without "]" only warns and leaves the previous section in force.
        section = std::string(TrimBlanks(line.substr(1, close - 1)));
      } else {
        s.Warnings.push_back(path + ", line " + std::to_string(lineNumber) + ": section without \"]\" skipped: " +
                             Excerpt(line));
      }
    } else if (size_t equals = line.find('='); equals != std::string_view::npos && equals > 0) {
      std::string_view key = TrimBlanks(line.substr(0, equals));
      std::string_view value = Unquote(TrimBlanks(line.substr(equals + 1)));
      // Sections and keys are matched with SameText; other sections and unknown keys are ignored
      // without a warning.
      if (SameText(section, "PATH")) {
        if (SameText(key, "SHAREDIR")) Take(s.ShareDir, seenShare, value);
        else if (SameText(key, "DIR")) Take(s.Dir, seenDir, value);
        else if (SameText(key, "TempDir")) Take(s.TempDir, seenTemp, value);
        else if (SameText(key, "TempWorkDir")) Take(s.TempWorkDir, seenWork, value);
      } else if (SameText(section, "SECURITY") && SameText(key, "CredentialsFile")) {
        Take(s.CredentialsFile, seenCredentials, value);
      }
    } else {
      s.Warnings.push_back(path + ", line " + std::to_string(lineNumber) +
                           ": not a [section] or a key = value line, skipped: " + Excerpt(line));
    }
  }
  // Defaults fill only blank values and are set before resolving, so these absolute paths pass
  // through Resolve unchanged.
  if (platform::rtl::IsBlank(s.TempDir)) s.TempDir = "/tmp";
  if (platform::rtl::IsBlank(s.TempWorkDir)) s.TempWorkDir = "/tmp/ORVIK8TMP";
  s.ShareDir = Resolve(s.ShareDir, path);
  s.Dir = Resolve(s.Dir, path);
  s.TempDir = Resolve(s.TempDir, path);
  s.TempWorkDir = Resolve(s.TempWorkDir, path);
  s.CredentialsFile = Resolve(s.CredentialsFile, path);
  return s;
}

TSettingsFile TSettingsFile::Read(const std::string& path) {
  auto unreadable = [&path](int error) {
    TSettingsFile s;
    s.Warnings.push_back(path + ": cannot be read (" + std::strerror(error) + "), defaults used");
    return s;
  };
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // A missing file gives a default-constructed result with no warning and Parse is not run; any
  // other open error is reported.
  if (fd < 0) return errno == ENOENT ? TSettingsFile() : unreadable(errno);
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    // errno is saved before close, which may change it.
    int error = errno;
    close(fd);
    return unreadable(error);
  }
  // A pipe or a device in its place is not a settings file (and is not
  // waited for).
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    return unreadable(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    // A read interrupted by a signal is retried; the file is read in 64 KiB chunks until read
    // returns 0.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int error = errno;
      close(fd);
      return unreadable(error);
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return Parse(text, path);
}

std::string DefaultSettingsPath() { return AppFolder() + "ORVIK.ini"; }

}  // namespace payrun::host
