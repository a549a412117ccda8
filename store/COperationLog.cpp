// The daily operation log (see COperationLog.h).
#include "store/COperationLog.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "platform/base/Numbers.h"
#include "platform/base/Paths.h"
#include "platform/base/TimeRuntime.h"

namespace {

// One row of the message table: the code LookUpLogMessage searches for, the level that picks the
// line's letter, and the text written before any argument.
struct SLogMessage {
  int code;
  int level;
  const char* text;
};

// The message table, in its fixed order; texts exactly as written to the log.
constexpr SLogMessage kMessages[] = {
    {0, vt::LOG_LEVEL_ERROR, ""},
    {10301, vt::LOG_LEVEL_INFO, "IMPORT: FILE="},
    {10302, vt::LOG_LEVEL_ERROR, "IMPORT ERROR [IMPORTED ALREADY] FILE="},
    {10303, vt::LOG_LEVEL_ERROR, "IMPORT ERROR [INVALID FILE] FILE="},
    {10304, vt::LOG_LEVEL_ERROR, "IMPORT ERROR [CRC ERROR] FILE= "},
    {10305, vt::LOG_LEVEL_ERROR, "IMPORT ERROR [COPY ERROR] FILE= "},
    {10306, vt::LOG_LEVEL_ERROR, "IMPORT ERROR [OPEN ERROR] FILE= "},
    {10307, vt::LOG_LEVEL_ERROR, "IMPORT ERROR [EXCEPTION] FILE= "},
    {10308, vt::LOG_LEVEL_ERROR, "IMPORT ERROR [INVALID CHANNEL] FILE= "},
    {10318, vt::LOG_LEVEL_ERROR, "IMPORT ERROR [LIMIT INDEX FILE]"},
    {10319, vt::LOG_LEVEL_ERROR, "IMPORT ERROR [LIMIT INSTRUMENTS] FILE= "},
    {10320, vt::LOG_LEVEL_ERROR, "IMPORT ERROR [DISK FULL]"},
    {10321, vt::LOG_LEVEL_ERROR, "IMPORT ERROR [SHARE VIOLATION] FILE="},
    {10322, vt::LOG_LEVEL_ERROR, "IMPORT ERROR [ERROR] FILE="},
    {10309, vt::LOG_LEVEL_INFO, "UPDATE: FILE="},
    {10323, vt::LOG_LEVEL_INFO, "TRASH: FILE="},
    {10324, vt::LOG_LEVEL_INFO, "REVERSE: FILE="},
    {10310, vt::LOG_LEVEL_INFO, "DELETE FILE="},
    {10311, vt::LOG_LEVEL_INFO, "START DELETE"},
    {10312, vt::LOG_LEVEL_INFO, "FINISH DELETE"},
    {10313, vt::LOG_LEVEL_INFO, "START MANUAL IMPORT"},
    {10314, vt::LOG_LEVEL_INFO, "START AUTOMATIC IMPORT"},
    {10315, vt::LOG_LEVEL_INFO, "START FILE OPEN IMPORT"},
    {10316, vt::LOG_LEVEL_INFO, "FINISH IMPORT"},
    {10317, vt::LOG_LEVEL_INFO, "DISTURB IMPORT"},
    {10326, vt::LOG_LEVEL_INFO, "CONVERT FILE="},
    {10327, vt::LOG_LEVEL_ERROR, "CONVERT ERROR FILE="},
    {10328, vt::LOG_LEVEL_WARNING, "IMPORT LIST RECREATED FILE="},
    {10329, vt::LOG_LEVEL_ERROR, "CONVERT ERROR REASON="},
    {10330, vt::LOG_LEVEL_WARNING, "OPERATION STOPPED FILES LEFT="},
    {10331, vt::LOG_LEVEL_WARNING, "IMPORT LIST BOOKING DEFERRED FILE="},
    {10332, vt::LOG_LEVEL_WARNING, "DELETE FILE LEFT ON DISK FILE="},
    {10333, vt::LOG_LEVEL_ERROR, "IMPORT ERROR REASON="},
    {10334, vt::LOG_LEVEL_ERROR, "IMPORT LIST NOT OPEN FILE="},
    {10335, vt::LOG_LEVEL_ERROR, "IMPORT LIST OWED BOOKINGS NOT MADE FILE="},
    {10336, vt::LOG_LEVEL_ERROR, "IMPORT LIST REASON="},
    {10337, vt::LOG_LEVEL_WARNING, "MOVE INTENT SET ASIDE FILE="},
};

// Any level other than error or warning, including values outside the enum, gets "I".
const char* LevelLetter(int level) {
  switch (level) {
    case vt::LOG_LEVEL_ERROR:
      return "E";
    case vt::LOG_LEVEL_WARNING:
      return "W";
    default:
      return "I";
  }
}

// The default clock: whole seconds of the system clock since its epoch, truncated.
int64_t SystemSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Appends value as "%02d" writes it: two digits from 0 to 99, else its plain digits.
void AppendTwoDigits(std::string& out, int value) {
  // Month, day and time fields always fall here, e.g. 7 gives "07". The year, 1900 or more, takes
  // the plain-digit branch below.
  if (value >= 0 && value < 100) {
    out += char('0' + value / 10);
    out += char('0' + value % 10);
    return;
  }
  out += std::to_string(value);
}

// The local breakdown of t; all zero when it cannot be made.
std::tm LocalBreakdown(int64_t t) {
  std::tm tm{};
  // A failed breakdown throws away whatever the call left, so callers see all-zero fields. A line
  // then reads with year 1900, month "01" and day "00".
  if (!vt::RuntimeLocalTime(t, &tm)) tm = std::tm{};
  return tm;
}

}  // namespace

// A linear search where the first matching row wins. Either output pointer may be null when the
// caller needs only the other, or only the yes/no answer.
bool LookUpLogMessage(int code, int* level, std::string* text) {
  for (const SLogMessage& m : kMessages) {
    if (m.code != code) continue;
    if (level) *level = m.level;
    if (text) *text = m.text;
    return true;
  }
  return false;
}

// Lines and file names use this clock until SetClock replaces it.
COperationLog::COperationLog() : clock_(SystemSeconds) {}

// Close writes any held lines before the file goes.
COperationLog::~COperationLog() { Close(); }

std::string COperationLog::StorageFolderFor(const std::string& logFolder, const std::string& databaseName) {
  if (databaseName.empty()) return logFolder;
  std::string component;
  // Each dot becomes "%2E", so "." gives "%2E" and ".." gives "%2E%2E", and neither can name the
  // folder itself or its parent.
  if (databaseName == "." || databaseName == "..") {
    for (std::size_t i = 0; i < databaseName.size(); ++i) component += "%2E";
  } else {
    // "/", C0 controls and DEL become uppercase "%XX", e.g. "a/b" gives "a%2Fb". Every other byte
    // is copied unchanged.
    for (unsigned char c : databaseName) {
      if (c == '/' || c < 0x20 || c == 0x7F)
        component += vt::FormatC("%%%02X", unsigned(c));
      else
        component += char(c);
    }
  }
  return vt::JoinPath(logFolder, component);
}

std::string COperationLog::ImportPrefixFor(const std::string& programRoot, const std::string& databaseName) {
  // The result has no date or extension. FileNameFor appends "_" with the date and ".log".
  return vt::JoinPath(StorageFolderFor(vt::JoinPath(programRoot, "Morvane/Vantrel/LOG"), databaseName),
                      "import");
}

std::string COperationLog::EscapeForLine(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Past the end the look-ahead bytes read as 0, which matches none of the multi-byte tests
    // below.
    const unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    const unsigned char third = i + 2 < text.size() ? static_cast<unsigned char>(text[i + 2]) : 0;
    if (c < 0x20 || c == 0x7F) {
      out += vt::FormatC("\\x%02X", unsigned(c));
    } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
      // A C1 control in UTF-8; some readers end a line at U+0085.
      out += vt::FormatC("\\u%04X", unsigned(next));
      ++i;
    } else if (c == 0xE2 && next == 0x80 && (third == 0xA8 || third == 0xA9)) {
      // U+2028 and U+2029, the Unicode line and paragraph separators.
      out += vt::FormatC("\\u20%02X", unsigned(third - 0x80));
      i += 2;
    } else {
      out += char(c);
    }
  }
  return out;
}

std::string COperationLog::FileNameFor(const std::string& prefix, int64_t unixSeconds) {
  // The date comes from the local breakdown of the given moment, not the current time. The 32-byte
  // buffer holds "_", eight date digits and ".log".
  std::tm tm = LocalBreakdown(unixSeconds);
  char date[32];
  std::snprintf(date, sizeof date, "_%d%02d%02d.log", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return prefix + date;
}

bool COperationLog::Open() {
  // Closing first writes out held lines to the old file. Because the path is recomputed from the
  // clock, a reopen after the date changes moves to the new day's file.
  Close();
  std::string path = PathOfToday();
  if (!file_.Open(path)) return false;
  // The path is recorded only after a successful open, so a failed Open leaves GetPath empty.
  path_ = path;
  return true;
}

void COperationLog::Close() {
  if (holding_) EndLines();
  file_.Close();
  path_.clear();
}

bool COperationLog::WriteWithText(int code, const std::string& text) { return WriteLine(code, &text); }

bool COperationLog::Write(int code) { return WriteLine(code, nullptr); }

bool COperationLog::WriteLine(int code, const std::string* argument) {
  // A closed log or an unknown code makes no line and returns false, even while holding.
  if (!file_.IsOpen()) return false;
  int level = 0;
  std::string text;
  if (!LookUpLogMessage(code, &level, &text)) return false;
  // Each line's timestamp comes from the clock at write time. The file name keeps the date from
  // when the log was opened.
  const std::tm tm = LocalBreakdown(clock_());
  // The line is made where it goes: after the lines held, or alone. The worker writes one a file.
  std::string alone;
  std::string& line = holding_ ? held_ : alone;
  AppendTwoDigits(line, tm.tm_year + 1900);
  line += '/';
  AppendTwoDigits(line, tm.tm_mon + 1);
  line += '/';
  AppendTwoDigits(line, tm.tm_mday);
  line += ' ';
  AppendTwoDigits(line, tm.tm_hour);
  line += ':';
  AppendTwoDigits(line, tm.tm_min);
  line += ':';
  AppendTwoDigits(line, tm.tm_sec);
  line += "  ";
  line += LevelLetter(level);
  line += '[';
  line += std::to_string(code);
  line += "] : ";
  line += text;
  if (argument) line += EscapeForLine(*argument);
  line += "\r\n";
  if (holding_) {
    // The offset just past this line lets EndLines split the held text back into whole lines.
    heldEnds_.push_back(held_.size());
    return true;
  }
  // One write for the whole line, so that another log open on the same file never splits it, and
  // a short one is taken back (AppendFile): the log holds whole lines only.
  return file_.Write(alone);
}

void COperationLog::BeginLines() { holding_ = true; }

bool COperationLog::EndLines() {
  // Holding stops and the buffers are emptied before any write, so the log is back to single-line
  // writes whatever the outcome.
  holding_ = false;
  std::string held = std::move(held_);
  std::vector<std::size_t> ends = std::move(heldEnds_);
  held_.clear();
  heldEnds_.clear();
  // With nothing held, EndLines reports success without touching the file.
  if (held.empty()) return true;
  if (file_.Write(held)) return true;
  // The whole did not fit (it was taken back, or the log closed): line by line, as many as fit.
  bool all = true;
  std::size_t begin = 0;
  // This loop keeps going after a failed line, so later lines that still fit are appended in
  // order. Any single failure makes the result false.
  for (std::size_t end : ends) {
    if (!file_.Write(std::string_view(held).substr(begin, end - begin))) all = false;
    begin = end;
  }
  return all;
}
