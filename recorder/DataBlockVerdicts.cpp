// DataBlockVerdicts: see DataBlockVerdicts.h. The verdicts are held in one ordered map under a
// mutex; a process that has seen more files than kKept forgets them all and learns them again.
#include "recorder/DataBlockVerdicts.h"

#include <map>
#include <mutex>

namespace vt {

namespace {

constexpr std::size_t kKept = 100000;  // about 8 MB of verdicts at most

// A block's verdict as one of Verdict's values, so that a file's two blocks share one entry.
struct FileVerdicts {
  DataBlockVerdicts::Verdict records = DataBlockVerdicts::Verdict::Unknown;
  DataBlockVerdicts::Verdict messages = DataBlockVerdicts::Verdict::Unknown;

  DataBlockVerdicts::Verdict& Of(DataBlockVerdicts::Block block) {
    return block == DataBlockVerdicts::Block::Records ? records : messages;
  }
};

struct Store {
  std::mutex mutex;
  std::map<FileStamp, FileVerdicts> files;
};

Store& Verdicts() {
  static Store* store = new Store;  // never destroyed: readers may close during the process's exit
  return *store;
}

// A file read from memory (an import's image of its source) has no identity on disk: all zero.
// Its verdict is neither kept nor looked up, or every such file would share one.
bool HasIdentity(const FileStamp& file) { return file.device != 0 || file.inode != 0; }

// The entry of a file, made when missing (under the store's mutex).
FileVerdicts& EntryOf(Store& s, const FileStamp& file) {
  if (s.files.size() >= kKept && s.files.find(file) == s.files.end()) s.files.clear();
  return s.files[file];
}

}  // namespace

DataBlockVerdicts::Verdict DataBlockVerdicts::Find(const FileStamp& file, Block block) {
  if (!HasIdentity(file)) return Verdict::Unknown;
  Store& s = Verdicts();
  std::lock_guard<std::mutex> lock(s.mutex);
  const auto it = s.files.find(file);
  return it == s.files.end() ? Verdict::Unknown : it->second.Of(block);
}

void DataBlockVerdicts::Keep(const FileStamp& file, bool sound, Block block) {
  if (!HasIdentity(file)) return;
  Store& s = Verdicts();
  std::lock_guard<std::mutex> lock(s.mutex);
  EntryOf(s, file).Of(block) = sound ? Verdict::Sound : Verdict::Damaged;
}

void DataBlockVerdicts::KeepIfUnchanged(const ReadOnlyFile& file, bool sound, Block block) {
  FileStamp now;
  if (file.CurrentStamp(&now) && now == file.Stamp()) Keep(now, sound, block);
}

void DataBlockVerdicts::Vouch(const FileStamp& file) {
  if (!HasIdentity(file)) return;
  Store& s = Verdicts();
  std::lock_guard<std::mutex> lock(s.mutex);
  FileVerdicts& e = EntryOf(s, file);
  // A verdict learnt here outweighs any word on the file.
  for (Verdict* v : {&e.records, &e.messages})
    if (*v == Verdict::Unknown) *v = Verdict::Vouched;
}

bool DataBlockVerdicts::NeedsCheck(const FileStamp& file) {
  if (!HasIdentity(file)) return false;
  Store& s = Verdicts();
  std::lock_guard<std::mutex> lock(s.mutex);
  const auto it = s.files.find(file);
  if (it == s.files.end()) return true;
  const FileVerdicts& e = it->second;
  // Damage learnt in one block is the file's verdict already.
  if (e.records == Verdict::Damaged || e.messages == Verdict::Damaged) return false;
  return e.records != Verdict::Sound || e.messages != Verdict::Sound;
}

void DataBlockVerdicts::ForgetAllForTests() {
  Store& s = Verdicts();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.files.clear();
}

}  // namespace vt
