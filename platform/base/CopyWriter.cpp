// CopyWriter (see CopyWriter.h).
//
// One job slot. The caller fills it only while no job is queued or being written (Start finishes
// a pending copy first), and the writer reads it only between taking it and reporting it done; the
// state's release and acquire order those, so the slot itself needs no lock and its text is reused
// without an allocation a copy.
//
// The caller, waiting for a copy that is being written (some tens of microseconds for a small
// file), looks at the state for a short while before it sleeps: waking a sleeping thread costs its
// waker a good part of what writing a small copy costs. The writer sleeps as soon as it has nothing
// to write: it would look for longer than the copy took (the caller's next copy comes after the
// file's indexing), and that would be work done for nothing. A side that slept is woken through
// the condition variable; one still looking needs nothing. Sleeping and the state are stored and
// read in one total order (sequentially consistent), so a side either sees the other asleep or is
// seen.
#include "platform/base/CopyWriter.h"

#include <atomic>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include <sched.h>

#include "platform/base/Thread.h"

namespace vt {
namespace {

// How long the caller looks at the state before it sleeps: more than a small copy takes.
constexpr auto kCallerLooksFor = std::chrono::microseconds(100);

// Whether this process may run on more than one processor at a time. On one, a copy written on
// a thread of its own only waits for the caller to stop (and the caller for it), so each copy
// would pay two thread switches and gain nothing: it is written by the caller instead.
bool RunsOnSeveralProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return true;
  return CPU_COUNT(&set) > 1;
}

void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

struct CopyWriter::Impl {
  enum State : int { Idle, Queued, Done, Ending };

  std::atomic<int> state{Idle};
  std::atomic<bool> writerAsleep{false};
  std::atomic<bool> callerAsleep{false};
  std::mutex mutex;
  std::condition_variable wake;  // the writer: a job is queued, or the object ends
  std::condition_variable done;  // the caller: the job is done
  // The job, valid from Start to Finish.
  std::string temp;
  const void* bytes = nullptr;
  std::size_t size = 0;
  unsigned mode = 0;
  bool readOnly = false;
  // Its outcome, set before the state turns Done.
  CopyOutcome outcome = CopyOutcome::Ok;
  int error = 0;
  Thread thread;
  bool started = false;   // Start has tried to start the thread
  bool threaded = false;  // and it runs; otherwise each job runs in Start

  void Write() {
    outcome = WriteNewCopy(temp, bytes, size, mode, readOnly);
    error = errno;
  }

  // Waits, as the side whose sleeping flag asleep is and whose condition variable cv is, until the
  // state is one of wanted (a predicate on it), looking at it for lookFor before sleeping; returns
  // that state.
  template <typename Wanted>
  int Await(Wanted wanted, std::chrono::microseconds lookFor, std::atomic<bool>& asleep,
            std::condition_variable& cv) {
    if (lookFor.count() > 0) {
      const auto until = std::chrono::steady_clock::now() + lookFor;
      for (int looks = 0;; ++looks) {
        const int s = state.load();
        if (wanted(s)) return s;
        if ((looks & 63) == 63 && std::chrono::steady_clock::now() >= until) break;
        Relax();
      }
    }
    std::unique_lock lock(mutex);
    asleep.store(true);
    int s = state.load();
    while (!wanted(s)) {
      cv.wait(lock);
      s = state.load();
    }
    asleep.store(false);
    return s;
  }

  // Sets the state and wakes the other side when it sleeps.
  void Hand(int to, std::atomic<bool>& otherAsleep, std::condition_variable& cv) {
    state.store(to);
    if (otherAsleep.load()) {
      // Taken and let go, so that a side between its last look and its sleep is asleep now.
      { std::lock_guard lock(mutex); }
      cv.notify_one();
    }
  }

  void Run() {
    for (;;) {
      const int s = Await([](int s) { return s == Queued || s == Ending; }, std::chrono::microseconds(0),
                          writerAsleep, wake);
      if (s == Ending) return;
      Write();
      Hand(Done, callerAsleep, done);
    }
  }
};

CopyWriter::CopyWriter() : impl_(std::make_unique<Impl>()) {}

CopyWriter::~CopyWriter() {
  if (pending_) Finish();
  if (!impl_->threaded) return;
  impl_->Hand(Impl::Ending, impl_->writerAsleep, impl_->wake);
  impl_->thread.Join(kInfiniteTimeout);
}

void CopyWriter::Start(const std::string& temp, const void* bytes, std::size_t size, unsigned mode,
                       bool readOnly) {
  if (pending_) Finish();
  Impl& w = *impl_;
  if (!w.started) {
    w.started = true;
    w.threaded = RunsOnSeveralProcessors() && w.thread.Start([&w] { w.Run(); });
  }
  assert(w.state.load() == Impl::Idle);
  w.temp.assign(temp);
  w.bytes = bytes;
  w.size = size;
  w.mode = mode;
  w.readOnly = readOnly;
  pending_ = true;
  if (!w.threaded) {
    w.Write();
    w.state.store(Impl::Done);
    return;
  }
  w.Hand(Impl::Queued, w.writerAsleep, w.wake);
}

CopyOutcome CopyWriter::Finish() {
  if (!pending_) return CopyOutcome::Ok;
  Impl& w = *impl_;
  w.Await([](int s) { return s == Impl::Done; }, kCallerLooksFor, w.callerAsleep, w.done);
  w.state.store(Impl::Idle);
  pending_ = false;
  errno = w.error;
  return w.outcome;
}

}  // namespace vt
