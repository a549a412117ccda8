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
  std::map<FileContentIdentity, FileVerdicts> files;
};

Store& Verdicts() {
  static Store* store = new Store;  // never destroyed: readers may close during the process's exit
  return *store;
}

// A file read from memory (an import's image of its source) has no identity on disk: all zero.
// Its verdict is neither kept nor looked up, or every such file would share one.
bool HasIdentity(const FileContentIdentity& file) { return file.device != 0 || file.inode != 0; }

// The entry of a file, made when missing (under the store's mutex).
FileVerdicts& EntryOf(Store& s, const FileContentIdentity& file) {
  if (s.files.size() >= kKept && s.files.find(file) == s.files.end()) s.files.clear();
  return s.files[file];
}

}  // namespace

DataBlockVerdicts::Verdict DataBlockVerdicts::Find(const FileContentIdentity& file, Block block) {
  if (!HasIdentity(file)) return Verdict::Unknown;
  Store& s = Verdicts();
  std::lock_guard<std::mutex> lock(s.mutex);
  const auto it = s.files.find(file);
  return it == s.files.end() ? Verdict::Unknown : it->second.Of(block);
}

void DataBlockVerdicts::Keep(const FileContentIdentity& file, bool sound, Block block) {
  if (!HasIdentity(file)) return;
  Store& s = Verdicts();
  std::lock_guard<std::mutex> lock(s.mutex);
  EntryOf(s, file).Of(block) = sound ? Verdict::Sound : Verdict::Damaged;
}

void DataBlockVerdicts::KeepIfUnchanged(const ReadOnlyFile& file, bool sound, Block block) {
  FileContentIdentity now;
  if (file.CurrentIdentity(&now) && now == file.Identity()) Keep(now, sound, block);
}

void DataBlockVerdicts::KeepWholeFileSound(const FileContentIdentity& file) {
  if (!HasIdentity(file)) return;
  Store& s = Verdicts();
  std::lock_guard<std::mutex> lock(s.mutex);
  FileVerdicts& e = EntryOf(s, file);
  e.records = e.messages = Verdict::Sound;
}

void DataBlockVerdicts::ForgetAllForTests() {
  Store& s = Verdicts();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.files.clear();
}

}  // namespace vt
