// owedsettle_bench: what making the owed bookings of moves costs a booking, and how soon a stop
// asked for while they are made ends it.
//
// An import list of 200,000 rows, and an owed file of VT_BENCH_OWED_LINES bookings (400,000 by
// default) of its copies. The program's road (SettleOwedBookings: many bookings to a commit, one
// statement made once) against the road it replaced (one commit, but a savepoint and a statement
// made anew for every booking); the target is half the old road's time. Then a stop asked for
// 0.3 s into a settle of four times as many: the time from the request to the settle's end, the rest
// rewritten, is printed against its target of one second. Rounds alternate the roads; the best
// round counts.
#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <string>

#include "bench/kit/BenchKit.h"
#include "platform/base/FileSystem.h"
#include "store/CVTImportList.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRows = 200000;

std::string CopyOf(int k) { return "FILES/S5T812345/2023/11/F" + std::to_string(k) + ".DAE"; }

bool MakeList(const std::string& path, CVTImportList& list) {
  if (list.Create(path) != 0 || list.Open(path) != 0 || !list.BeginBookings()) return false;
  for (int k = 0; k < kRows; ++k)
    if (!list.InsertFile("/src/F" + std::to_string(k) + ".DAE", CopyOf(k), IMPORT_STATUS_IMPORTED))
      return false;
  return list.EndBookings();
}

// The road the program took before: every booking in a savepoint of its own, its statement made
// anew, all in one commit. Seconds, or -1 on a failure.
double OldRoad(CVTImportList& list, int lines) {
  const auto start = Clock::now();
  bool ok = list.BeginBookings();
  for (int k = 0; ok && k < lines; ++k) ok = list.SetTrashedStatus(CopyOf(k % kRows));
  ok = list.EndBookings() && ok;
  return ok ? vt::bench::SecondsSince(start) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  vt::bench::Report report("owedsettle");
  const char* sized = getenv("VT_BENCH_OWED_LINES");
  const int lines = sized ? atoi(sized) : 400000;
  const int rounds = 2;
  vt::bench::WorkFolder work("owedsettle", argc > 1 ? argv[1] : nullptr);
  CVTImportList list;
  if (!work.Ok() || lines <= 0 || !MakeList(work.Join(kImportListFileName), list)) {
    report.Failed("cannot make the import list");
    return report.ExitCode();
  }
  std::string owed;
  for (int k = 0; k < lines; ++k)
    owed += std::to_string(k % 2 ? IMPORT_STATUS_IN_TRASH : IMPORT_STATUS_IMPORTED) + "\t" +
            CopyOf(k % kRows) + "\n";
  double best[3] = {1e30, 1e30, 1e30};
  for (int round = 0; round < rounds; ++round) {
    double t[3];
    if (!vt::WriteFileAtomic(list.OwedPath(), owed)) {
      report.Failed("cannot write the owed bookings");
      return report.ExitCode();
    }
    auto start = Clock::now();
    const bool settled = list.SettleOwedBookings({}) == CVTImportList::OwedSettle::Settled;
    t[0] = vt::bench::SecondsSince(start);
    t[1] = OldRoad(list, lines);
    // A stop asked for 0.3 s into a settle of four times the bookings: from then to its end.
    if (!vt::WriteFileAtomic(list.OwedPath(), owed + owed + owed + owed)) {
      report.Failed("cannot write the owed bookings");
      return report.ExitCode();
    }
    const auto asked = Clock::now() + std::chrono::milliseconds(300);
    const bool stopped = list.SettleOwedBookings({}, [&] { return Clock::now() >= asked; }) ==
                         CVTImportList::OwedSettle::Stopped;
    t[2] = vt::bench::SecondsSince(asked);
    vt::DeleteFile(list.OwedPath());
    if (!settled || t[1] < 0 || !stopped) {
      report.Failed("a settle failed");
      return report.ExitCode();
    }
    printf(
        "round %d, %d bookings, seconds: settle %.3f, a savepoint a booking %.3f; a stop ended it after %.3f\n",
        round + 1, lines, t[0], t[1], t[2]);
    for (int k = 0; k < 3; ++k) best[k] = std::min(best[k], t[k]);
  }
  printf("best of %d rounds, us a booking: settle %.2f, a savepoint a booking %.2f\n", rounds,
         best[0] * 1e6 / lines, best[1] * 1e6 / lines);
  report.AtMost("settle / a savepoint a booking", best[0] / best[1], 0.5);
  report.AtMost("from a stop to the settle's end", best[2], 1.0, "s");
  return report.ExitCode();
}
