// StoredVerdicts: see StoredVerdicts.h. The identity's unsigned device and inode numbers are kept
// in SQLite's signed integers bit for bit, and the change time as nanoseconds since 1970 (the
// modification time, which a program may set, adds nothing to what the change time tells).
#include "store/StoredVerdicts.h"

#include "recorder/DataBlockVerdicts.h"
#include "store/CRDBConnection.h"

namespace vt {

namespace {

// Binds the four key columns from parameter 0 on.
bool BindIdentity(CRDBStatement& q, const FileStamp& file) {
  return q.BindInt64(0, int64_t(file.device)) == RDB_OK && q.BindInt64(1, int64_t(file.inode)) == RDB_OK &&
         q.BindInt64(2, int64_t(file.size)) == RDB_OK && q.BindInt64(3, file.changedNs) == RDB_OK;
}

}  // namespace

bool StoredVerdictIsSound(CRDBConnection& connection, const FileStamp& file) {
  std::unique_ptr<CRDBStatement> q = connection.CreateStatement();
  return q &&
         q->Prepare(
             "SELECT 1 FROM vt_file_verdict WHERE device = ? AND inode = ? AND size = ? AND "
             "change_ns = ?;") == RDB_OK &&
         BindIdentity(*q, file) && q->Execute() == RDB_OK && q->Fetch() == RDB_ROW;
}

bool WriteStoredVerdicts(CRDBConnection& connection, const std::vector<FileStamp>& files) {
  if (files.empty()) return true;
  std::unique_ptr<CRDBStatement> q = connection.CreateStatement();
  if (!q || q->Prepare("INSERT OR IGNORE INTO vt_file_verdict (device, inode, size, change_ns) "
                       "VALUES (?, ?, ?, ?);") != RDB_OK)
    return false;
  for (const FileStamp& file : files) {
    if (!BindIdentity(*q, file) || q->Execute() != RDB_OK) return false;
    q->Reset();
  }
  return true;
}

bool ForgetStoredVerdict(CRDBConnection& connection, const FileStamp& file) {
  std::unique_ptr<CRDBStatement> q = connection.CreateStatement();
  return q &&
         q->Prepare(
             "DELETE FROM vt_file_verdict WHERE device = ? AND inode = ? AND size = ? AND change_ns = ?;") ==
             RDB_OK &&
         BindIdentity(*q, file) && q->Execute() == RDB_OK;
}

bool ForgetStoredVerdicts(CRDBConnection& connection) {
  return connection.Execute("DELETE FROM vt_file_verdict;") == RDB_OK;
}

bool CheckedSoundHere(const std::string& path, FileStamp* out) {
  FileStamp now;
  if (!GetFileStamp(path, now)) return false;
  using Verdicts = DataBlockVerdicts;
  if (Verdicts::Find(now, Verdicts::Block::Records) != Verdicts::Verdict::Sound ||
      Verdicts::Find(now, Verdicts::Block::Messages) != Verdicts::Verdict::Sound)
    return false;
  *out = now;
  return true;
}

}  // namespace vt
