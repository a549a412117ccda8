// StoredFileCheck: see StoredFileCheck.h. One worker thread with a queue of requests under a
// mutex; the worker object lives until the process's exit, which stops the queue and joins it.
#include "store/StoredFileCheck.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/base/ReadOnlyFile.h"
#include "recorder/DataBlockVerdicts.h"
#include "store/CVTDataStorage.h"

namespace vt {

namespace {

struct Job {
  std::vector<std::string> paths;
  std::function<void()> damaged;
  std::function<void()> done;
};

class Worker {
 public:
  ~Worker() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      jobs_.clear();
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void Add(Job job) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) return;
      jobs_.push_back(std::move(job));
      ++queued_;
      if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_all();
  }

  void WaitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return finished_ == queued_ || stopping_; });
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      bool damaged = false;
      // A file that could not be read is no news: the reads of it that follow answer for it.
      for (const std::string& path : job.paths)
        damaged = StoredFileCheck::CheckNow(path) == StoredFileCheck::Outcome::Damaged || damaged;
      lock.lock();
      // No word after the exit began: whoever asked may be gone. The words are given outside
      // the lock, so that a callback may ask for another check.
      if (!stopping_) {
        lock.unlock();
        if (damaged && job.damaged) job.damaged();
        if (job.done) job.done();
        lock.lock();
      }
      ++finished_;
      done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<Job> jobs_;
  uint64_t queued_ = 0, finished_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

Worker& TheWorker() {
  static Worker worker;
  return worker;
}

}  // namespace

void StoredFileCheck::Request(std::vector<std::string> paths, std::function<void()> damaged,
                              std::function<void()> done) {
  TheWorker().Add({std::move(paths), std::move(damaged), std::move(done)});
}

StoredFileCheck::Outcome StoredFileCheck::CheckNow(const std::string& path) {
  FileStamp before;
  if (!GetFileStamp(path, before)) return Outcome::Unread;
  if (DataBlockVerdicts::NeedsCheck(before)) {
    // An open of the import's kind checks every block and keeps what it found for the file.
    CVTDataFileAccess* reader = nullptr;
    CVTDataStorage::OpenStoredFile(path, &reader, RecordCheck::AtOpen);
    delete reader;
  }
  using Verdicts = DataBlockVerdicts;
  const Verdicts::Verdict records = Verdicts::Find(before, Verdicts::Block::Records);
  const Verdicts::Verdict messages = Verdicts::Find(before, Verdicts::Block::Messages);
  if (records == Verdicts::Verdict::Damaged || messages == Verdicts::Verdict::Damaged)
    return Outcome::Damaged;
  return records == Verdicts::Verdict::Sound && messages == Verdicts::Verdict::Sound ? Outcome::Sound
                                                                                     : Outcome::Unread;
}

bool StoredFileCheck::VerdictKnown(const std::string& path) {
  FileStamp now;
  return !GetFileStamp(path, now) || !DataBlockVerdicts::NeedsCheck(now);
}

bool StoredFileCheck::KnownDamaged(const std::string& path) {
  FileStamp now;
  using Verdicts = DataBlockVerdicts;
  return GetFileStamp(path, now) &&
         (Verdicts::Find(now, Verdicts::Block::Records) == Verdicts::Verdict::Damaged ||
          Verdicts::Find(now, Verdicts::Block::Messages) == Verdicts::Verdict::Damaged);
}

void StoredFileCheck::WaitUntilIdle() { TheWorker().WaitIdle(); }

}  // namespace vt
