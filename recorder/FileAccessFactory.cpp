// The reader factory: see FileAccessFactory.h.
#include "recorder/FileAccessFactory.h"

#include <memory>
#include <new>

#include "platform/base/Paths.h"
#include "recorder/newer/CVTQRAdvFileAccess.h"
#include "recorder/older/CVTQRFileAccess.h"

namespace {

// The reader RecycleFileAccess kept last on this thread, closed.
thread_local std::unique_ptr<CVTQRAdvFileAccess> t_spareNewer;
// Limits above which a recycled reader's file counts as holding large tables; RecycleFileAccess
// deletes such a reader rather than keeping it.
constexpr int kKeptAlarmsMost = 4096;
constexpr int kKeptBatchRowsMost = 64;

}  // namespace

void RecycleFileAccess(CVTDataFileAccess* reader) {
  // Only a reader that checks its records at open may serve the next open that asks for that; one
  // whose file held large tables is let go, so that the thread does not keep their storage.
  auto* newer = dynamic_cast<CVTQRAdvFileAccess*>(reader);
  // A null reader or an older-format one fails the cast and falls to the delete below; a reader
  // set to check at first read fails ChecksRecordsAtOpen and is deleted too.
  if (newer && newer->ChecksRecordsAtOpen() && newer->GetAlarmCount() <= kKeptAlarmsMost &&
      newer->GetBatchTextSlots() <= kKeptBatchRowsMost) {
    newer->Close();
    // Replaces the kept spare: reset deletes any reader kept before, so each thread holds at most
    // one.
    t_spareNewer.reset(newer);
    return;
  }
  delete reader;
}

CVTDataFileAccess* NewFileAccessFor(const std::string& path, RecordCheck check) {
  CVTDataFileAccess* reader = nullptr;
  // Unknown extensions leave reader null, which the callers turn into FILE_ACCESS_UNSUPPORTED. The
  // spare is taken only for AtOpen, since only readers that check at open are kept.
  if (vt::HasExtension(path, ".DAE") || vt::HasExtension(path, ".DAD"))
    reader = check == RecordCheck::AtOpen && t_spareNewer ? t_spareNewer.release()
                                                          : new (std::nothrow) CVTQRAdvFileAccess;
  else if (vt::HasExtension(path, ".DEV") || vt::HasExtension(path, ".DDS"))
    reader = new (std::nothrow) CVTQRFileAccess;
  // Must come before Open, so that the reader leaves its whole-block checks to the first read.
  if (reader != nullptr && check == RecordCheck::AtFirstRead) reader->CheckRecordsAtFirstRead();
  return reader;
}

int OpenFileAccessGuarded(CVTDataFileAccess* reader, const std::string& path) {
  if (!reader) return vt::FILE_ACCESS_UNSUPPORTED;
  try {
    return reader->Open(path);
  } catch (const std::bad_alloc&) {
    // Exhausted memory maps to the readers' own memory result (1), so callers see it as they would
    // a failed table step.
    return vt::FILE_ACCESS_TABLES_FAILED;
  } catch (...) {
    return vt::FILE_ACCESS_EXCEPTION;
  }
}

int OpenOrDiscardFileAccess(CVTDataFileAccess* reader, const std::string& path, CVTDataFileAccess** out,
                            int* ioError) {
  if (out) *out = nullptr;
  if (ioError) *ioError = 0;
  if (!reader) return vt::FILE_ACCESS_UNSUPPORTED;
  // Without an out pointer the reader is never opened; it is deleted below and 30 returned.
  const int result = out ? OpenFileAccessGuarded(reader, path) : vt::FILE_ACCESS_UNSUPPORTED;
  if (result != vt::FILE_ACCESS_OK) {
    // The errno is taken before the delete below frees the reader.
    if (ioError && result == vt::FILE_ACCESS_IO_ERROR) *ioError = reader->GetIoError();
    delete reader;
    return result;
  }
  *out = reader;
  return vt::FILE_ACCESS_OK;
}

int CreateFileAccess(const std::string& path, CVTDataFileAccess** reader, int* ioError) {
  return CreateFileAccessChecking(path, RecordCheck::AtOpen, reader, ioError);
}

int CreateFileAccessChecking(const std::string& path, RecordCheck check, CVTDataFileAccess** reader,
                             int* ioError) {
  if (reader) *reader = nullptr;
  if (ioError) *ioError = 0;
  // Checked before any reader is made, so none is built that could not be handed over.
  if (!reader) return vt::FILE_ACCESS_UNSUPPORTED;
  return OpenOrDiscardFileAccess(NewFileAccessFor(path, check), path, reader, ioError);
}
