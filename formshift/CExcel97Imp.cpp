// CExcel97Imp: the spreadsheet output (see CExcel97Imp.h).
#include "formshift/CExcel97Imp.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include "formshift/OutputNames.h"
#include "formshift/SharedTimeZone.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"

namespace {

// The workbook writer counts rows and columns from 1 and refuses 0; a position that has no
// 1-based counterpart becomes 0 so that it is refused there too.
int OneBased(int position) { return position < 0 || position == INT_MAX ? 0 : position + 1; }

constexpr int kDateFormat = 0;  // yyyy/m/d
constexpr int kTimeFormat = 5;  // h:mm:ss
// The longest path the workbook writer takes.
constexpr std::size_t kWriterPathLimit = 218;

}  // namespace

CExcel97Imp::~CExcel97Imp() { Close(); }

int CExcel97Imp::Open(FILE_FORMAT_TYPE, const char* path, bool singleFile) {
  m_singleFile = singleFile;
  if (m_workbook || !m_path.empty()) Close();
  if (!path || std::strlen(path) >= formshift::kMaxPath) return 1;
  std::string stem, extension, candidate;
  if (!formshift::SplitExtension(path, stem, extension)) return 1;
  if (!formshift::FirstFreeName(stem, "", extension, candidate)) return 1;
  // The writer's limit is the output's, whatever name the workbook is written under meanwhile.
  if (candidate.size() > kWriterPathLimit) {
    errno = ENAMETOOLONG;
    return 1;
  }
  m_stem = stem;
  m_extension = extension;
  // What killed writers left in this folder goes now, never a temporary of a writer still running.
  const std::string folder(vt::ParentPath(candidate));
  vt::OwnedTemporaryFile::RemoveAbandonedIn(folder.empty() ? "." : folder);
  // The workbook writer renames its finished file onto the name it is given, so a lock on the file
  // that stood there says nothing of what stands there then: it is given the companion of the
  // temporary held, which is alive as long as that one is held.
  if (!m_temporary.Create(candidate)) return 1;
  if (!m_temporary.CreateCompanion()) {
    RemoveTemporary();
    return 1;
  }
  m_workbook = excel_create_file(WriterPath().c_str());
  if (!m_workbook) {
    RemoveTemporary();
    return 1;
  }
  if (singleFile) {
    m_sheet = excel_add_sheet(m_workbook, formshift::BareFileName(path).c_str());
    if (m_sheet < 0) return 1;  // the workbook has no sheet and leaves no file at Close
  }
  m_path = candidate;
  return 0;
}

std::string CExcel97Imp::WriterPath() {
  // The companion's name can be longer than the output's (by the tag, the owner and the unique
  // part), so a companion that the writer would refuse beside an output that it takes is reached
  // through the folder held instead.
  const std::string& companion = m_temporary.Companion();
  if (companion.size() <= kWriterPathLimit) return companion;
  const std::string folder(vt::ParentPath(companion));
  if (!m_folder.Open(folder)) return companion;
  return m_folder.PathOf(vt::FileNamePart(companion));
}

bool CExcel97Imp::CloseWorkbook() {
  const bool written = m_workbook && excel_close_file(m_workbook) == 1;
  m_workbook = nullptr;
  m_sheet = -1;
  return written;
}

void CExcel97Imp::RemoveTemporary() {
  if (m_temporary.Path().empty()) return;
  // The companion first: it is alive only while the other is held.
  for (const std::string& path : {m_temporary.Companion(), m_temporary.Path()})
    if (!path.empty() && vt::NameExistence(path) != vt::Existence::Absent) vt::DeleteFile(path);
  m_temporary.Release();
  m_folder.Close();
}

int CExcel97Imp::Close() {
  const bool written = CloseWorkbook();
  if (m_path.empty()) {
    RemoveTemporary();
    return 0;
  }
  std::string name = std::exchange(m_path, std::string());
  // The writer says whether the workbook is whole; only then does it take a name, the first one
  // still free, never replacing a file that took the name found at Open meanwhile.
  const bool published =
      written && formshift::PublishUnderFreeName(m_temporary.Companion(), m_stem, "", m_extension, name);
  if (published) m_finishedFiles.push_back(name);
  // The error of the failed write or publish (a full disk) is what the caller tells the user: the
  // removal of the temporaries after it must not replace it.
  const int error = errno;
  RemoveTemporary();
  if (published) return 0;
  errno = error;
  return 1;
}

void CExcel97Imp::Discard() {
  CloseWorkbook();
  m_path.clear();
  RemoveTemporary();
}

int CExcel97Imp::Init(int, int) { return 0; }

int CExcel97Imp::AddSheet(const char* name) {
  if (m_singleFile) return 1;
  m_sheet = excel_add_sheet(m_workbook, name);
  return m_sheet < 0 ? 1 : 0;
}

int CExcel97Imp::WriteString(int row, int column, const char* text) {
  if (!text) return 1;
  if (!*text) return 0;
  return excel_input_string(m_workbook, m_sheet, OneBased(row), OneBased(column), text) == 1 ? 0 : 1;
}

int CExcel97Imp::WriteDateTime(int row, int column, int32_t seconds, int format) {
  vt::SystemTime local;
  {
    formshift::SharedTimeZone zone;
    if (!zone.DisplayTime(seconds, &local)) return 1;
  }
  // Before 1904 the writer refuses the date.
  return excel_input_datetime(m_workbook, m_sheet, OneBased(row), OneBased(column), local.wYear, local.wMonth,
                              local.wDay, local.wHour, local.wMinute, local.wSecond, format) == 1
             ? 0
             : 1;
}

int CExcel97Imp::WriteDate(int row, int column, int32_t seconds) {
  return WriteDateTime(row, column, seconds, kDateFormat);
}

int CExcel97Imp::WriteTime(int row, int column, int32_t seconds) {
  return WriteDateTime(row, column, seconds, kTimeFormat);
}

int CExcel97Imp::WriteDouble(int row, int column, double value, short decimals) {
  return excel_input_value(m_workbook, m_sheet, OneBased(row), OneBased(column), value, decimals) == 1 ? 0
                                                                                                       : 1;
}

int CExcel97Imp::WriteExp(int row, int column, double value, short decimals) {
  return excel_input_exp(m_workbook, m_sheet, OneBased(row), OneBased(column), value, decimals) == 1 ? 0 : 1;
}
