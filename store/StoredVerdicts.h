// The verdicts on stored copies that the index database keeps (its table vt_file_verdict, see
// IndexSchema.cpp): a row says that the copy with that identity on disk was read whole and found
// sound, by the import that stored it or by a check of the storage. Every process finds them, so
// the first window that shows a long recording after a start reads the header and the shown range
// only; the copy's whole check follows in the background (StoredFileCheck).
//
// The rows are written and read through the storage's connection; a table that is missing (an
// index that could not take it) reads as no verdict and takes no row, and the storage works as
// before, each copy checked at its first read of records.
#pragma once
#include <vector>

#include "platform/base/ReadOnlyFile.h"

class CRDBConnection;
class ImportStatementPool;

namespace vt {

// Whether the index holds a row for exactly this identity.
bool StoredVerdictIsSound(CRDBConnection& connection, const FileStamp& file);
// Adds a row per identity (one already there stays), inside the caller's transaction if one is
// open; false when a row could not be written. Its statements are taken from pool when one is
// given (a pool of connection's, whose statements stay prepared for the next call).
bool WriteStoredVerdicts(CRDBConnection& connection, const std::vector<FileStamp>& files,
                         ImportStatementPool* pool = nullptr);
// Removes the row of this identity, for a copy found unsound; false when it could not be removed.
bool ForgetStoredVerdict(CRDBConnection& connection, const FileStamp& file);
// Removes every row, for a check that writes them afresh; false when they could not be removed.
bool ForgetStoredVerdicts(CRDBConnection& connection);
// The identity of the stored file at path now, when this process found it sound by a whole check
// of its own (DataBlockVerdicts); false otherwise.
bool CheckedSoundHere(const std::string& path, FileStamp* out);

}  // namespace vt
