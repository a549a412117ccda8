// The one way to open a recorder data file: CreateFileAccess picks the reader by the file's
// extension (".DAE"/".DAD" the newer format, ".DEV"/".DDS" the older; the kind of data comes from
// the file itself), opens it under a guard and hands it over, or deletes it when it fails.
//
// The extension is that of the last path component, compared without case: a file in a folder
// named "x.DAD" is read by its own extension, and "file.DAE.bak" is no recorder file. The readers
// check every size and offset they take from a file, so no file can make them fault; the guard
// catches what still escapes Open as a C++ exception.
#pragma once
#include <string>

#include "recorder/CVTDataFileAccess.h"

// 0 and the open reader in *reader (the caller deletes it); otherwise *reader is null and the
// result is 30 for an unknown extension or a reader that cannot be made, 31 when Open threw,
// else what Open returned. With FILE_ACCESS_IO_ERROR (a failed open, fstat or read: no verdict
// on the file) *ioError, when given, is the errno of that call; otherwise it is 0.
int CreateFileAccess(const std::string& path, CVTDataFileAccess** reader, int* ioError = nullptr);

// When the records' own checks are made: by Open, as the import and the checks need, or at the
// first read of records (CVTDataFileAccess::CheckRecordsAtFirstRead), as a stored file that is
// shown needs.
enum class RecordCheck { AtOpen, AtFirstRead };
// CreateFileAccess with the records checked when `check` says.
int CreateFileAccessChecking(const std::string& path, RecordCheck check, CVTDataFileAccess** reader,
                             int* ioError = nullptr);

// Runs reader->Open(path): an exhausted memory gives the readers' memory result (1), any other
// exception escaping Open gives 31.
int OpenFileAccessGuarded(CVTDataFileAccess* reader, const std::string& path);

// The two halves of CreateFileAccess. NewFileAccessFor: the unopened reader for the path's
// extension, null when the extension is not a recorder file's (or no memory). OpenOrDiscard:
// opens the reader under the guard; on success stores it in *out, otherwise deletes it.
// With RecordCheck::AtOpen it hands out the reader this thread recycled last when that one reads
// the path's format.
CVTDataFileAccess* NewFileAccessFor(const std::string& path, RecordCheck check = RecordCheck::AtOpen);
// Instead of deleting a reader made with RecordCheck::AtOpen: a newer-format reader is closed and
// kept for the next file this thread opens (an import opens thousands of small files in a row,
// and the making and freeing of a reader each time cost a tenth of its open), unless its file held
// large tables; another is deleted. Null is allowed.
void RecycleFileAccess(CVTDataFileAccess* reader);
int OpenOrDiscardFileAccess(CVTDataFileAccess* reader, const std::string& path, CVTDataFileAccess** out,
                            int* ioError = nullptr);
