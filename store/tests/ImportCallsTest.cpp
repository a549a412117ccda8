// What the import of a small file costs the system, counted by the failure-injection preload: the
// calls of a group of 30 files less those of a group of 10, over the 20 files between. Each
// source is opened once and read once; the readers check the bytes read and open or read nothing
// more; the copy is written from them through one open; nothing is deleted on the way of a file
// that is stored; and the index writes few pages a file (the savepoint that undoes a file alone
// keeps its page images in memory, not in a file of its own).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "store/CVTDataStorage.h"
#include "store/CVTImportList.h"
#include "testing/FaultSweep.h"
#include "testing/TempFolder.h"
#include "tools/recgen/SizedFiles.h"

namespace {

constexpr int kMostFiles = 30;

// A storage "Main" and kMostFiles small files of as many recordings below "src".
void MakeSmallFiles(const std::string& folder) {
  CVTDataStorage storage;
  ASSERT_EQ(storage.Create(folder + "/STORAGE", "Main"), STORE_OK);
  ASSERT_TRUE(vt::CreateFolders(folder + "/src"));
  for (int k = 0; k < kMostFiles; ++k) {
    recgen::SizedOptions options;
    options.channels = 20;
    options.records = 40;
    options.guid.data1 = uint32_t(k + 1);
    const std::vector<uint8_t> bytes = recgen::WriteNewerFile(recgen::SizedNewerFile(options)).bytes;
    ASSERT_TRUE(vt_test::WriteFileBytes(folder + "/src/R" + std::to_string(100 + k) + ".DAE",
                                        std::string(bytes.begin(), bytes.end())));
  }
}

// The first N files of the fixture imported in one group: 0 when each is stored.
VT_FAULT_ROAD(ImportSmallFilesInAGroup) {
  const std::string folder = road.args()[0];
  const int count = std::stoi(road.args()[1]);
  CVTDataStorage storage;
  if (storage.OpenAt(folder + "/STORAGE") != STORE_OK) return 3;
  std::vector<std::string> sources;
  for (int k = 0; k < count; ++k) sources.push_back(folder + "/src/R" + std::to_string(100 + k) + ".DAE");
  return road.Run([&] {
    if (storage.BeginImportGroup() != STORE_OK) return 1;
    for (const std::string& source : sources) {
      std::string copy;
      if (storage.ImportFile(source, &copy) != STORE_OK) return 1;
    }
    return storage.EndImportGroup() == STORE_OK ? 0 : 1;
  });
}

// The making of a new import list ("a new list"), or writes of one made beforehand: the bookings
// of a group of 20 files ("bookings"), or those and then a status set from the main window
// ("bookings and a status"). 0 when all stood.
VT_FAULT_ROAD(ImportListWrites) {
  const std::string path = road.args()[0] + "/importlist.db";
  CVTImportListManager manager;
  if (road.args()[1] == "a new list")
    return road.Run([&] { return manager.Open(path) == 0 && manager.GetList() ? 0 : 1; });
  if (manager.Open(path) != 0 || !manager.GetList()) return 3;
  CVTImportList& list = *manager.GetList();
  const bool status = road.args()[1] == "bookings and a status";
  return road.Run([&] {
    if (!list.BeginBookings()) return 1;
    bool booked = true;
    for (int k = 0; k < 20; ++k)
      booked = list.InsertFile("/src/R" + std::to_string(k) + ".DAE", "FILES/R" + std::to_string(k) + ".DAE",
                               IMPORT_STATUS_IMPORTED) &&
               booked;
    if (!list.EndBookings() || !booked) return 1;
    return !status || list.SetTrashedStatus("FILES/R3.DAE") ? 0 : 1;
  });
}

int64_t FlushesOf(const std::map<std::string, int64_t>& counts) {
  int64_t n = 0;
  for (const char* point : {"posix/io/sync/fsync", "posix/io/sync/fdatasync"})
    if (const auto at = counts.find(point); at != counts.end()) n += at->second;
  return n;
}

std::map<std::string, int64_t> CountsOf(int files) {
  vt_test::TempFolder folder;
  MakeSmallFiles(folder.path());
  const vt_test::FaultRun run =
      vt_test::RunFaultRoad("ImportSmallFilesInAGroup", {folder.path(), std::to_string(files)}, std::nullopt);
  EXPECT_TRUE(run.reported);
  EXPECT_EQ(run.exitCode, 0);
  return run.counts;
}

TEST(ImportCalls, ASmallFileIsOpenedAndReadOnceAndItsCopyWrittenFromWhatWasChecked) {
  VT_REQUIRE_FAULTS();
  const auto few = CountsOf(10);
  const auto many = CountsOf(kMostFiles);
  const auto perFile = [&](std::initializer_list<const char*> points) {
    int64_t calls = 0;
    for (const char* point : points) {
      const auto m = many.find(point), f = few.find(point);
      calls += (m == many.end() ? 0 : m->second) - (f == few.end() ? 0 : f->second);
    }
    return double(calls) / double(kMostFiles - 10);
  };
  const double opens = perFile({"posix/io/oc/open", "posix/stdio/oc/fopen"});
  const double reads = perFile({"posix/io/rw/read", "posix/io/rw/pread", "posix/io/rw/readv"});
  const double writes = perFile({"posix/io/rw/write", "posix/io/rw/pwrite", "posix/io/rw/writev"});
  const double deletions = perFile({"posix/io/dir/unlink", "posix/stdio/remove"});
  // The source and the copy; a group that the clock ends early adds a little.
  EXPECT_LE(opens, 2.0);
  EXPECT_LE(reads, 1.5);
  EXPECT_LE(deletions, 0.25);
  // The copy in one write, and the index's new pages at the group's commit.
  EXPECT_LE(writes, 4.0);
  std::printf("per file: %.2f opens, %.2f reads, %.2f writes, %.2f deletions\n", opens, reads, writes,
              deletions);
  // Besides its one flush of the file system, a group flushes the index's commit and the copies'
  // folder (and, the first time, the folders it makes), not the list of its copies' names on its
  // own: that list goes to disk with the copies.
  const auto flushes = FlushesOf;
  std::printf("flushes of a group: %lld of 10 files, %lld of 30\n", static_cast<long long>(flushes(few)),
              static_cast<long long>(flushes(many)));
  // The three folders made (FILES/<serial>/<year>/<month>), the copies' folder, the commit's five.
  EXPECT_LE(flushes(many), 9);
}

// The worker books the files of the groups of about a second in one commit of its list, after the
// index's durable commits of them. That commit is as durable as a status set alone: a journal left
// whole behind a commit that did not wait for its end could be mixed with the next commit's by a
// cut, and the list rolled back half-way. A new list is made in one commit whose journal holds no
// page (a cut leaves at worst an empty list, which the next open makes again).
TEST(ImportCalls, AListIsMadeInOneCommitAndBookingsCommitAsDurablyAsAStatusSetAlone) {
  VT_REQUIRE_FAULTS();
  std::map<std::string, int64_t> flushes;
  for (const char* what : {"a new list", "bookings", "bookings and a status"}) {
    vt_test::TempFolder folder;
    const vt_test::FaultRun run =
        vt_test::RunFaultRoad("ImportListWrites", {folder.path(), what}, std::nullopt);
    EXPECT_TRUE(run.reported);
    EXPECT_EQ(run.exitCode, 0) << what;
    flushes[what] = FlushesOf(run.counts);
  }
  const int64_t status = flushes["bookings and a status"] - flushes["bookings"];
  std::printf("flushes: %lld for bookings, %lld for a status set after them, %lld for a new list\n",
              static_cast<long long>(flushes["bookings"]), static_cast<long long>(status),
              static_cast<long long>(flushes["a new list"]));
  // The journal twice, its folder, the list, the truncated journal: for both.
  EXPECT_GE(flushes["bookings"], 5);
  EXPECT_GE(status, 5);
  EXPECT_LE(flushes["a new list"], 3);
}

}  // namespace
