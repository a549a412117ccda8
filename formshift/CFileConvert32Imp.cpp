// CFileConvert32Imp: the text outputs (see CFileConvert32Imp.h).
#include "formshift/CFileConvert32Imp.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "formcast32/Formcast32.h"
#include "formshift/OutputNames.h"
#include "formshift/SharedTimeZone.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Numbers.h"
#include "platform/base/Paths.h"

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
  // What killed or failed writers left in the output's folder (temporaries, an owner record whose
  // removal failed) goes now, never a temporary of a writer still running.
  const std::string folder(vt::ParentPath(path));
  vt::OwnedTemporaryFile::RemoveAbandonedIn(folder.empty() ? "." : folder);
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
  auto temporary = std::make_unique<vt::OwnedTemporaryFile>();
  if (!temporary->Create(path)) return false;
  m_handle = FCvtOpen(temporary->Path().c_str(), m_kind);
  if (m_handle != -1) {
    m_temporary = std::move(temporary);
    return true;
  }
  vt::DeleteFile(temporary->Path());
  return false;
}

void CFileConvert32Imp::RemoveTemporary(vt::OwnedTemporaryFile& temporary) {
  if (!temporary.Path().empty() && vt::NameExistence(temporary.Path()) != vt::Existence::Absent)
    vt::DeleteFile(temporary.Path());
  temporary.Release();
}

int CFileConvert32Imp::CloseFile(bool keep) {
  // Formcast32 frees a handle at every close, failed or not: keeping it would let a later close
  // reach a file that another converter opened under the same number.
  const bool closed = FCvtClose(m_handle) == 0;
  m_handle = -1;
  std::unique_ptr<vt::OwnedTemporaryFile> temporary = std::move(m_temporary);
  std::string name = std::exchange(m_path, std::string());
  if (!temporary) return closed ? 0 : 1;
  int result = closed ? 0 : 1;
  // The error of a failed close or publish (a full disk) is what the caller tells the user: the
  // removal of the temporary after it must not replace it.
  int error = closed ? 0 : errno;
  if (!keep || !closed) {
    // Discarded or incomplete: the file never takes a name.
  } else if (m_singleFile) {
    if (!vt::PublishFile(temporary->Path(), m_basePath, true)) {
      result = 1;
      error = errno;
    }
  } else if (!name.empty()) {
    // Whole: it waits for the output's other files, to take its name with them.
    m_waiting.push_back({std::move(temporary), m_sheetPart, m_number});
    return result;
  }
  // An incomplete file, or one that is not to be logged, leaves nothing behind.
  RemoveTemporary(*temporary);
  if (result != 0) errno = error;
  return result;
}

int CFileConvert32Imp::PublishWaiting() {
  std::vector<Waiting> waiting = std::exchange(m_waiting, {});
  if (waiting.empty()) return 0;
  std::string stem, extension;
  bool published = formshift::SplitExtension(m_basePath, stem, extension);
  // Every sheet of its own takes one number with the others, from the highest number found free
  // when the sheets began; a sheet that repeats another's name takes the next free name after.
  std::vector<std::size_t> together, repeats;
  std::vector<std::string> temporaries, middles;
  long first = 0;
  for (std::size_t i = 0; i < waiting.size(); ++i) {
    if (std::find(middles.begin(), middles.end(), waiting[i].middle) != middles.end()) {
      repeats.push_back(i);
      continue;
    }
    together.push_back(i);
    temporaries.push_back(waiting[i].temporary->Path());
    middles.push_back(waiting[i].middle);
    first = std::max(first, waiting[i].number);
  }
  std::vector<std::string> names(waiting.size()), taken;
  published = published &&
              formshift::PublishTogetherUnderFreeNumber(temporaries, stem, middles, extension, first, taken);
  for (std::size_t j = 0; published && j < together.size(); ++j) names[together[j]] = taken[j];
  for (std::size_t i : repeats) {
    published = published && formshift::FirstFreeName(stem, waiting[i].middle, extension, names[i]) &&
                formshift::PublishUnderFreeName(waiting[i].temporary->Path(), stem, waiting[i].middle,
                                                extension, names[i]);
    if (!published) names[i].clear();
  }
  // The failed step's error outlives the removals after it.
  const int error = errno;
  for (std::size_t i = 0; i < waiting.size(); ++i) {
    if (!names[i].empty()) m_finishedFiles.push_back(names[i]);
    RemoveTemporary(*waiting[i].temporary);
  }
  if (published) return 0;
  errno = error;
  return 1;
}

int CFileConvert32Imp::Close() {
  if (CloseFile() != 0) {
    // The files finished before are whole: they take their names, and the failure is reported
    // with its own error.
    const int error = errno;
    PublishWaiting();
    errno = error;
    return 1;
  }
  const int result = PublishWaiting();
  m_basePath.clear();
  m_rows = 0;
  m_columns = 0;
  return result;
}

void CFileConvert32Imp::Discard() {
  // A file opened in place (single-file mode over a device) is closed as it stands.
  CloseFile(false);
  for (Waiting& file : std::exchange(m_waiting, {})) RemoveTemporary(*file.temporary);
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
  long number = 0;
  if (!formshift::FirstFreeName(stem, sheetPart, extension, candidate, &number)) return 1;
  if (!OpenTemporary(candidate)) return 1;
  // A file whose size is refused stays open until the next close but is not logged.
  if (FCvtInit(m_handle, 0, 0, m_rows, m_columns) != 0) return 1;
  m_path = std::move(candidate);
  m_sheetPart = sheetPart;
  m_number = number;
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
