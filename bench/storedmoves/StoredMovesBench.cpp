// storedmoves_bench: what the main window's Delete, Restore and Delete for good cost a file.
//
// Two storages of the same small files (3,000 by default), each file booked in the import list
// as the import books it. On the first, the program's roads (RunStoredFileMoves: grouped moves,
// each group's bookings in one commit of the list, a log line a file); on the second, the grouped
// move alone (the least a durable Delete does: no list, no log), then the roads that booked each
// file in a transaction of its own and restored and purged one file at a time. The Delete's target
// is 3x the grouped move alone, measured in the same run; the others are printed beside their
// one-at-a-time roads for scale. Rounds alternate the two storages' roads; the best round counts.
#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/kit/BenchKit.h"
#include "platform/base/FileSystem.h"
#include "store/COperationLog.h"
#include "store/CVTDataStorage.h"
#include "store/CVTImportList.h"
#include "store/StoredFileMoves.h"
#include "tools/recgen/SizedFiles.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Storage {
  CVTDataStorage storage;
  CVTImportList list;
  COperationLog log;
  std::vector<std::string> copies;
};

bool MakeStorage(const std::string& folder, const std::vector<std::string>& sources, Storage& s) {
  if (s.storage.Create(folder, "MovesBench" + std::to_string(rand())) != STORE_OK ||
      s.storage.Open() != STORE_OK)
    return false;
  std::vector<std::pair<std::string, std::string>> stored;
  s.storage.ImportFiles(sources, [&](const std::string& source, int rc, const std::string& copy) {
    if (rc == STORE_OK) stored.emplace_back(source, copy);
  });
  if (stored.size() != sources.size()) return false;
  const std::string listPath = folder + "/" + kImportListFileName;
  if (s.list.Create(listPath) != 0 || s.list.Open(listPath) != 0 || !s.list.BeginBookings()) return false;
  for (const auto& [source, copy] : stored) {
    s.list.InsertFile(source, copy, IMPORT_STATUS_IMPORTED);
    s.copies.push_back(copy);
  }
  if (!s.list.EndBookings()) return false;
  s.log.SetPrefix(folder + "-log/import");
  return vt::CreateFolders(folder + "-log") && s.log.Open();
}

std::vector<std::string> Trashed(const std::vector<std::string>& copies) {
  std::vector<std::string> paths;
  for (const std::string& c : copies) paths.push_back("TRASH" + c.substr(5));
  return paths;
}

// The program's road: seconds, or -1 when a file failed.
double ProgramRoad(Storage& s, vt::StoredFileMove kind, const std::vector<std::string>& paths) {
  const auto start = Clock::now();
  const vt::SStoredFileMovesOutcome o =
      vt::RunStoredFileMoves(s.storage, &s.list, &s.log, kind, paths, {}, {});
  const double t = vt::bench::SecondsSince(start);
  return o.moved == paths.size() && !o.listFailed ? t : -1;
}

}  // namespace

int main(int argc, char** argv) {
  vt::bench::Report report("storedmoves");
  const char* sized = getenv("VT_BENCH_MOVES_FILES");
  const int count = sized ? atoi(sized) : 3000;
  const int rounds = 2;
  vt::bench::WorkFolder work("storedmoves", argc > 1 ? argv[1] : nullptr);
  if (!work.Ok() || count <= 0) {
    report.Failed("no work folder");
    return report.ExitCode();
  }
  std::vector<std::string> sources;
  for (int k = 0; k < count; ++k) {
    recgen::SizedOptions o;
    o.records = 200;
    o.guid.data1 = uint32_t(k + 1);
    o.startSeconds = 1700000000 + 3600 * (k % 48);
    const std::vector<uint8_t> bytes = recgen::WriteNewerFile(recgen::SizedNewerFile(o)).bytes;
    const std::string path = work.Join("S" + std::to_string(k) + ".DAE");
    if (!vt::WriteFileAtomic(path, std::string(bytes.begin(), bytes.end()))) {
      report.Failed("cannot write the sources");
      return report.ExitCode();
    }
    sources.push_back(path);
  }
  double best[7] = {1e30, 1e30, 1e30, 1e30, 1e30, 1e30, 1e30};
  for (int round = 0; round < rounds; ++round) {
    Storage a, b;
    if (!MakeStorage(work.Join("A" + std::to_string(round)), sources, a) ||
        !MakeStorage(work.Join("B" + std::to_string(round)), sources, b)) {
      report.Failed("cannot make the storages");
      return report.ExitCode();
    }
    double t[7];
    // The Delete: the program's road, and the grouped move alone.
    t[0] = ProgramRoad(a, vt::StoredFileMove::Trash, a.copies);
    auto start = Clock::now();
    bool ok = b.storage.MoveFilesToTrash(b.copies, [](const std::string&, int) {}) == STORE_OK;
    t[1] = vt::bench::SecondsSince(start);
    // The Restore: the program's road, and one file at a time, each booked on its own.
    t[2] = ProgramRoad(a, vt::StoredFileMove::Restore, Trashed(a.copies));
    start = Clock::now();
    for (const std::string& p : Trashed(b.copies))
      ok = ok && b.storage.RestoreFile(p, nullptr) == STORE_OK &&
           b.list.SetRestoredStatus("FILES" + p.substr(5)) &&
           b.log.WriteWithText(vt::LOG_REVERSE, "FILES" + p.substr(5));
    t[3] = vt::bench::SecondsSince(start);
    // The Delete as it was: grouped moves, each file booked in a transaction of its own.
    start = Clock::now();
    ok = ok && b.storage.MoveFilesToTrash(b.copies, [&](const std::string& p, int rc) {
      ok = ok && rc == STORE_OK && b.list.SetTrashedStatus(p) && b.log.WriteWithText(vt::LOG_TRASH, p);
    }) == STORE_OK;
    t[4] = vt::bench::SecondsSince(start);
    // The Delete for good: the program's road, and one file at a time.
    if (ProgramRoad(a, vt::StoredFileMove::Trash, a.copies) < 0) ok = false;
    t[5] = ProgramRoad(a, vt::StoredFileMove::Purge, Trashed(a.copies));
    start = Clock::now();
    for (const std::string& p : Trashed(b.copies))
      ok = ok && b.storage.PurgeFile(p) == STORE_OK && b.list.SetDeletedStatus("FILES" + p.substr(5)) &&
           b.log.WriteWithText(vt::LOG_DELETE, "FILES" + p.substr(5));
    t[6] = vt::bench::SecondsSince(start);
    if (!ok || t[0] < 0 || t[2] < 0 || t[5] < 0) {
      report.Failed("a move failed");
      return report.ExitCode();
    }
    printf(
        "round %d, %d files, seconds: delete %.3f, grouped move alone %.3f, delete booked a file at a time "
        "%.3f; restore %.3f, one at a time %.3f; purge %.3f, one at a time %.3f\n",
        round + 1, count, t[0], t[1], t[4], t[2], t[3], t[5], t[6]);
    for (int k = 0; k < 7; ++k) best[k] = std::min(best[k], t[k]);
  }
  const double us = 1e6 / count;
  printf(
      "best of %d rounds, us a file: delete %.0f, grouped move alone %.0f, delete booked a file at a time "
      "%.0f; restore %.0f, one at a time %.0f; purge %.0f, one at a time %.0f\n",
      rounds, best[0] * us, best[1] * us, best[4] * us, best[2] * us, best[3] * us, best[5] * us,
      best[6] * us);
  report.AtMost("delete / grouped move alone", best[0] / best[1], 3.0);
  report.Info("delete booked a file at a time / grouped move alone", best[4] / best[1]);
  report.Info("restore one at a time / restore", best[3] / best[2]);
  report.Info("purge one at a time / purge", best[6] / best[5]);
  return report.ExitCode();
}
