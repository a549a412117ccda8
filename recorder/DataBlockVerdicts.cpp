// DataBlockVerdicts: see DataBlockVerdicts.h. The verdicts are held in one ordered map under a
// mutex; a process that has seen more files than kKept forgets them all and learns them again.
#include "recorder/DataBlockVerdicts.h"

#include <map>
#include <mutex>

namespace vt {

namespace {

constexpr std::size_t kKept = 100000;  // about 8 MB of verdicts at most

struct Store {
  std::mutex mutex;
  std::map<FileContentIdentity, bool> sound;
};

Store& Verdicts() {
  static Store* store = new Store;  // never destroyed: readers may close during the process's exit
  return *store;
}

// A file read from memory (an import's image of its source) has no identity on disk: all zero.
// Its verdict is neither kept nor looked up, or every such file would share one.
bool HasIdentity(const FileContentIdentity& file) { return file.device != 0 || file.inode != 0; }

}  // namespace

DataBlockVerdicts::Verdict DataBlockVerdicts::Find(const FileContentIdentity& file) {
  if (!HasIdentity(file)) return Verdict::Unknown;
  Store& s = Verdicts();
  std::lock_guard<std::mutex> lock(s.mutex);
  const auto it = s.sound.find(file);
  if (it == s.sound.end()) return Verdict::Unknown;
  return it->second ? Verdict::Sound : Verdict::Damaged;
}

void DataBlockVerdicts::Keep(const FileContentIdentity& file, bool sound) {
  if (!HasIdentity(file)) return;
  Store& s = Verdicts();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.sound.size() >= kKept && s.sound.find(file) == s.sound.end()) s.sound.clear();
  s.sound[file] = sound;
}

void DataBlockVerdicts::ForgetAllForTests() {
  Store& s = Verdicts();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.sound.clear();
}

}  // namespace vt
