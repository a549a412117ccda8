// CFileConvert32Imp: the text outputs (see CFileConvert32Imp.h).
#include "formshift/CFileConvert32Imp.h"

#include <cstring>
#include <utility>

#include "formcast32/Formcast32.h"
#include "formshift/OutputNames.h"
#include "formshift/SharedTimeZone.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Numbers.h"

CFileConvert32Imp::~CFileConvert32Imp() { Close(); }

int CFileConvert32Imp::Open(FILE_FORMAT_TYPE type, const char* path, bool singleFile) {
  m_singleFile = singleFile;
  switch (type) {
    case FILE_FORMAT_KIND33:
      m_kind = 33;
      break;
    case FILE_FORMAT_KIND3:
      m_kind = 3;
      break;
    case FILE_FORMAT_TEXT:
      m_kind = 4;
      break;
    default:
      return 1;
  }
  if (!path || std::strlen(path) >= formshift::kMaxPath) return 1;
  m_basePath = path;
  if (!singleFile) return 0;
  // The one file of single-file mode is the path itself and is not logged. Only a regular file
  // is replaced whole, and only one that may be written; anything else there (a device) is
  // written into as it stands.
  if (vt::IsRegularFile(path) && vt::IsReadOnly(path)) return 1;
  if (vt::NameTaken(path) && !vt::IsRegularFile(path)) {
    m_handle = FCvtOpen(path, m_kind);
    return m_handle == -1 ? 1 : 0;
  }
  return OpenTemporary(path) ? 0 : 1;
}

bool CFileConvert32Imp::OpenTemporary(const std::string& path) {
  if (!m_temporary.Create(path)) return false;
  m_handle = FCvtOpen(m_temporary.Path().c_str(), m_kind);
  if (m_handle != -1) return true;
  vt::DeleteFile(m_temporary.Path());
  m_temporary.Release();
  return false;
}

int CFileConvert32Imp::CloseFile(bool publish) {
  // Formcast32 frees a handle at every close, failed or not: keeping it would let a later close
  // reach a file that another converter opened under the same number.
  const bool closed = FCvtClose(m_handle) == 0;
  m_handle = -1;
  const std::string temporary = m_temporary.Path();
  std::string name = std::exchange(m_path, std::string());
  if (temporary.empty()) return closed ? 0 : 1;
  int result = closed ? 0 : 1;
  if (!publish) {
    // Discarded: the file never takes a name.
  } else if (closed && m_singleFile) {
    if (!vt::PublishFile(temporary, m_basePath, true)) result = 1;
  } else if (closed && !name.empty()) {
    std::string stem, extension;
    if (formshift::SplitExtension(m_basePath, stem, extension) &&
        formshift::PublishUnderFreeName(temporary, stem, m_sheetPart, extension, name))
      m_finishedFiles.push_back(name);
    else
      result = 1;
  }
  // An incomplete file, or one that is not to be logged, leaves nothing behind.
  if (vt::NameExistence(temporary) != vt::Existence::Absent) vt::DeleteFile(temporary);
  m_temporary.Release();
  return result;
}

int CFileConvert32Imp::Close() {
  if (CloseFile() != 0) return 1;
  m_basePath.clear();
  m_rows = 0;
  m_columns = 0;
  return 0;
}

void CFileConvert32Imp::Discard() {
  // A file opened in place (single-file mode over a device) is closed as it stands.
  CloseFile(false);
  m_basePath.clear();
  m_rows = 0;
  m_columns = 0;
}

int CFileConvert32Imp::Init(int rows, int columns) {
  m_rows = rows;
  m_columns = columns;
  if (m_singleFile) return FCvtInit(m_handle, 0, 0, rows, columns) == 0 ? 0 : 1;
  return 0;
}

int CFileConvert32Imp::AddSheet(const char* name) {
  if (m_singleFile || !name || m_basePath.size() >= formshift::kMaxPath) return 1;
  if (m_handle != -1 && CloseFile() != 0) return 1;
  std::string stem, extension, candidate;
  if (!formshift::SplitExtension(m_basePath, stem, extension)) return 1;
  const std::string sheetPart = *name ? std::string("_") + name : std::string();
  if (stem.size() + sheetPart.size() + extension.size() >= formshift::kMaxPath) return 1;
  // The name is taken for good only when the file is whole; never an existing file's, never
  // through a link.
  if (!formshift::FirstFreeName(stem, sheetPart, extension, candidate)) return 1;
  if (!OpenTemporary(candidate)) return 1;
  // A file whose size is refused stays open until the next close but is not logged.
  if (FCvtInit(m_handle, 0, 0, m_rows, m_columns) != 0) return 1;
  m_path = std::move(candidate);
  m_sheetPart = sheetPart;
  return 0;
}

int CFileConvert32Imp::WriteString(int row, int column, const char* text) {
  if (!text) return 1;
  return FCvtWriteString(m_handle, row, column, text) == 0 ? 0 : 1;
}

int CFileConvert32Imp::WriteDisplayText(int row, int column, int32_t seconds, bool date) {
  vt::SystemTime local;
  {
    formshift::SharedTimeZone zone;
    if (!zone.DisplayTime(seconds, &local)) return 1;
  }
  const std::string text = date
                               ? vt::FormatC("\"%04d/%02d/%02d\"", local.wYear, local.wMonth, local.wDay)
                               : vt::FormatC("\"%02d:%02d:%02d\"", local.wHour, local.wMinute, local.wSecond);
  return WriteString(row, column, text.c_str());
}

int CFileConvert32Imp::WriteDate(int row, int column, int32_t seconds) {
  return WriteDisplayText(row, column, seconds, true);
}

int CFileConvert32Imp::WriteTime(int row, int column, int32_t seconds) {
  return WriteDisplayText(row, column, seconds, false);
}

int CFileConvert32Imp::WriteDouble(int row, int column, double value, short decimals) {
  return FCvtWriteDouble(m_handle, row, column, value, decimals) == 0 ? 0 : 1;
}

int CFileConvert32Imp::WriteExp(int row, int column, double value, short decimals) {
  return FCvtWriteExp(m_handle, row, column, value, decimals) == 0 ? 0 : 1;
}
