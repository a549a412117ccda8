// StoredVerdicts: see StoredVerdicts.h. The identity's unsigned device and inode numbers are kept
// in SQLite's signed integers bit for bit, and the change time as nanoseconds since 1970 (the
// modification time, which a program may set, adds nothing to what the change time tells).
#include "store/StoredVerdicts.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <memory>
#include <string>

#include "recorder/DataBlockVerdicts.h"
#include "store/CRDBConnection.h"
#include "store/ImportStatementPool.h"

namespace vt {

namespace {

// Binds the four key columns from parameter at on.
bool BindIdentity(CRDBStatement& q, const FileStamp& file, int at = 0) {
  return q.BindInt64(at, int64_t(file.device)) == RDB_OK &&
         q.BindInt64(at + 1, int64_t(file.inode)) == RDB_OK &&
         q.BindInt64(at + 2, int64_t(file.size)) == RDB_OK && q.BindInt64(at + 3, file.changedNs) == RDB_OK;
}

// Many rows a statement: the engine's work for each run of a statement (its cursors, its end) is
// paid once for up to kVerdictRun rows, which a group's commit of a few hundred copies would pay
// each row otherwise: runs of kVerdictRun rows, then one of the rest.
constexpr std::size_t kVerdictRun = 32;

// The text of a run of rows (1 to kVerdictRun), made once: a pool knows a text by its address.
const char* VerdictRunText(std::size_t rows) {
  static const std::array<std::string, kVerdictRun> texts = [] {
    std::array<std::string, kVerdictRun> made;
    for (std::size_t n = 1; n <= kVerdictRun; ++n) {
      std::string& text = made[n - 1];
      text = "INSERT OR IGNORE INTO vt_file_verdict (device, inode, size, change_ns) VALUES (?,?,?,?)";
      for (std::size_t r = 1; r < n; ++r) text += ",(?,?,?,?)";
      text += ';';
    }
    return made;
  }();
  assert(rows >= 1 && rows <= kVerdictRun);
  return texts[rows - 1].c_str();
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

bool WriteStoredVerdicts(CRDBConnection& connection, const std::vector<FileStamp>& files,
                         ImportStatementPool* pool) {
  std::unique_ptr<CRDBStatement> q;
  const char* sql = nullptr;  // q's text
  const auto giveBack = [&] {
    if (pool && q) pool->Give(sql, std::move(q));
    q.reset();
  };
  bool ok = true;
  for (std::size_t done = 0; ok && done < files.size();) {
    const std::size_t run = std::min(kVerdictRun, files.size() - done);
    if (const char* text = VerdictRunText(run); text != sql) {
      giveBack();
      sql = text;
      if (pool) {
        q = pool->Take(sql);
      } else if ((q = connection.CreateStatement()) && q->Prepare(sql) != RDB_OK) {
        q.reset();
      }
      if (!q) return false;
    }
    q->Reset();
    for (std::size_t r = 0; ok && r < run; ++r) ok = BindIdentity(*q, files[done + r], int(4 * r));
    ok = ok && q->Execute() == RDB_OK;
    done += run;
  }
  giveBack();
  return ok;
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
