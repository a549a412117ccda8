// The platform layer under injected failures, each at the exact call that fails: a folder listing
// that fails partway is a failed listing, an unreadable zone file leaves the zone unknown instead
// of stopping the process, each failure point of our own makes its call fail with its errno
// (stat, lstat, syncfs and statvfs among them: a failed look at a name is an error, not "absent"),
// and a flush that fails fails the write it belongs to.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "platform/base/DescriptorLock.h"
#include "platform/base/FileDurability.h"
#include "platform/base/FileSystem.h"
#include "platform/base/FileTransfer.h"
#include "platform/base/FlushFileSystem.h"
#include "platform/base/NamedMutex.h"
#include "platform/base/OwnedTemporaryFile.h"
#include "platform/base/TimeComputerZone.h"
#include "testing/FaultSweep.h"
#include "testing/TempFolder.h"

namespace {

std::string Outcome(bool ok) { return ok ? "ok" : "failed:" + vt_test::ErrorName(errno); }

// One operation of the platform layer by name, armed; its outcome goes (unarmed) to folder/outcome.
VT_FAULT_ROAD(BaseOperation) {
  const std::string folder = road.args()[0];
  const std::string operation = road.args()[1];
  std::string outcome;
  road.Run([&] {
    if (operation == "list") {
      std::vector<vt::FolderEntry> entries;
      const bool ok = vt::ListFolder(folder + "/listed", entries);
      outcome = Outcome(ok) + " " + std::to_string(entries.size());
    } else if (operation == "zone") {
      vt::ScopedComputerZone zone((folder + "/zone").c_str());
      vt::TimeZoneInformation tz;
      const uint32_t id = vt::GetTimeZoneInformation(&tz);
      outcome = std::string(id == vt::kTimeZoneIdUnknown ? "unknown" : "known") + " bias " +
                std::to_string(tz.Bias);
    } else if (operation == "mkdir") {
      outcome = Outcome(vt::CreateFolder(folder + "/made"));
    } else if (operation == "copy") {
      outcome = Outcome(vt::CopyFile(folder + "/listed/a", folder + "/copy", true));
    } else if (operation == "transfer") {
      vt::FileStamp stamp;
      // Whole, whether the kernel copied it or (where it cannot between these files) a buffer did.
      const bool ok =
          vt::CopyToTemporary(folder + "/listed/a", folder + "/temp", stamp) == vt::CopyOutcome::Ok &&
          vt_test::ReadFileBytes(folder + "/temp") == vt_test::ReadFileBytes(folder + "/listed/a");
      outcome = Outcome(ok);
    } else if (operation == "atomic") {
      outcome = Outcome(vt::WriteFileAtomic(folder + "/made", "bytes"));
    } else if (operation == "publish") {
      // A new file under a name that must not be taken.
      outcome = Outcome(vt_test::WriteFileBytes(folder + "/temp", "bytes") &&
                        vt::PublishFile(folder + "/temp", folder + "/made", false));
    } else if (operation == "place") {
      vt::FileStamp stamp;
      const bool ok =
          vt::CopyToTemporary(folder + "/listed/a", folder + "/temp", stamp) == vt::CopyOutcome::Ok &&
          vt::PlaceCopy(folder + "/temp", folder + "/made", true) == vt::CopyOutcome::Ok;
      outcome = Outcome(ok);
    } else if (operation == "backup") {
      const std::atomic<int32_t> cancel{0};
      outcome = Outcome(vt::CopyFileCancellable(folder + "/listed/a", folder + "/made", cancel) ==
                        vt::CancellableCopyOutcome::Ok);
    } else if (operation == "rename") {
      bool leftAtBoth = false;
      outcome = Outcome(vt::RenameNoReplace(folder + "/listed/a", folder + "/renamed", &leftAtBoth));
      if (leftAtBoth) outcome += " told-both";
    } else if (operation == "exists") {
      static const char* const kAnswers[] = {"present", "absent", "error"};
      outcome = kAnswers[int(vt::PathExistence(folder + "/listed/a"))];
    } else if (operation == "name") {
      static const char* const kAnswers[] = {"present", "absent", "error"};
      outcome = kAnswers[int(vt::NameExistence(folder + "/listed/a"))];
    } else if (operation == "flush") {
      outcome = Outcome(vt::FlushFileSystem(folder + "/listed"));
    } else if (operation == "free") {
      uint64_t bytes = 0;
      outcome = Outcome(vt::DiskFreeSpace(folder, bytes));
    } else if (operation == "lock") {
      const int fd = ::open((folder + "/listed/a").c_str(), O_RDONLY | O_CLOEXEC);
      outcome = Outcome(vt::LockDescriptor(fd, false));
      ::close(fd);
    } else if (operation == "mutex") {
      static const char* const kResults[] = {"acquired", "abandoned", "timeout", "failed"};
      vt::NamedMutex mutex;
      if (!mutex.CreateOnFile("storage", folder + "/listed/lock")) return 1;
      const auto result = mutex.Lock(0);
      outcome = kResults[int(result)];
      if (result == vt::NamedMutex::WaitResult::Acquired) mutex.Unlock();
    } else if (operation == "temporary") {
      // The temporary is made and recorded; a register folder that cannot be made leaves it
      // unrecorded, which costs only the next start's sweep of it.
      ::setenv("VANTREL_ROOT", (folder + "/root").c_str(), 1);
      vt::OwnedTemporaryFile temporary;
      const bool ok = temporary.Create(folder + "/listed/out");
      std::vector<vt::FolderEntry> records;
      vt::ListFolder(folder + "/root/Morvane/Vantrel/.temporaries-" + std::to_string(::geteuid()), records);
      outcome = Outcome(ok) + (records.empty() ? " unrecorded" : " recorded");
    }
    return 0;
  });
  if (operation == "atomic" || operation == "place" || operation == "backup" || operation == "publish")
    outcome += vt::PathExists(folder + "/made") ? " made" : " none";
  if (operation == "rename") {
    const bool from = vt::PathExists(folder + "/listed/a"), to = vt::PathExists(folder + "/renamed");
    outcome += from && to ? " both" : from ? " old" : to ? " new" : " neither";
  }
  return vt_test::WriteFileBytes(folder + "/outcome", outcome) ? 0 : 1;
}

std::string RunOperation(const std::string& operation, const std::string& plan) {
  vt_test::TempFolder folder;
  EXPECT_TRUE(vt::CreateFolder(folder / "listed"));
  EXPECT_TRUE(vt::CreateFolders(folder / "root/Morvane/Vantrel"));
  for (const char* name : {"a", "b", "c"}) folder.Write(std::string("listed/") + name, "bytes");
  // A zone file of version 2 whose last line is the rule (UTC+1 with daylight saving).
  folder.Write("zone", std::string("TZif2") + std::string(15, '\0') + "\nCET-1CEST,M3.5.0,M10.5.0/3\n");
  const auto parsed = vt_test::FaultPlan::Parse(plan);
  const auto run = vt_test::RunFaultRoad("BaseOperation", {folder.path(), operation},
                                         plan.empty() ? std::nullopt : parsed);
  EXPECT_TRUE(run.reported) << operation << " with " << plan << " crashed (exit " << run.exitCode << ")";
  if (!plan.empty()) {
    // Every point of the plan fired: the road made each call the plan fails (a plan of every call
    // from the Nth on may fail more than one).
    EXPECT_GE(run.fired, parsed ? 1 + int64_t(parsed->also.size()) : 1)
        << operation << " never made the call " << plan << " fails";
  }
  return vt_test::ReadFileBytes(folder / "outcome");
}

TEST(BaseFailures, EachFailedCallIsToldWithItsError) {
  VT_REQUIRE_FAULTS();
  struct Case {
    const char* operation;
    const char* plan;
    const char* outcome;
  };
  const Case cases[] = {
      // A listing that fails after its first entry is a failed listing, with nothing listed.
      {"list", "", "ok 3"},
      {"list", "posix/io/dir/readdir@2:EIO", "failed:EIO 0"},
      {"list", "posix/io/dir/opendir@1:EMFILE", "failed:EMFILE 0"},
      // An unreadable zone file leaves the zone unknown (no daylight rule, UTC) and the process running.
      {"zone", "", "known bias -60"},
      {"zone", "posix/io/rw/read@1:EIO", "unknown bias 0"},
      {"zone", "posix/io/oc/open@1:EACCES", "unknown bias 0"},
      {"zone", "vt/base/fstat@1:EIO", "unknown bias 0"},
      // Our own failure points.
      {"mkdir", "vt/base/mkdir@1:EROFS", "failed:EROFS"},
      {"copy", "vt/base/fstat@1:EIO", "failed:EIO"},
      {"copy", "vt/base/fchmod@1:EROFS", "failed:EROFS"},
      {"transfer", "vt/base/copy_file_range@1:ENOSPC", "failed:ENOSPC"},
      {"transfer", "vt/base/copy_file_range@1:EXDEV", "ok"},
      {"transfer", "vt/base/copy_file_range@1:EXDEV,posix/io/rw/write@1:ENOSPC", "failed:ENOSPC"},
      {"rename", "vt/base/renameat2@1:EACCES", "failed:EACCES old"},
      // Without the flag a move links the new name and removes the old one: an old name that stays
      // takes the new one back, and the move fails with the removal's error.
      {"rename", "vt/base/renameat2@1:EINVAL", "ok new"},
      {"rename", "vt/base/renameat2@1:EINVAL,posix/io/dir/unlink@1:EIO", "failed:EIO old"},
      // When the new name cannot go again either, the file stands at both: the caller is told so.
      {"rename", "vt/base/renameat2@1:EINVAL,posix/io/dir/unlink@1+:EIO", "failed:EIO told-both both"},
      {"lock", "vt/base/flock@1:EIO", "failed:EIO"},
      // A lock attempt that fails is a failure of the lock, not a lock held by another.
      {"mutex", "", "acquired"},
      {"mutex", "vt/base/flock@1:EIO", "failed"},
      {"temporary", "", "ok recorded"},
      {"temporary", "vt/base/mkdir@1:EACCES", "ok unrecorded"},
      // A failed look is neither there nor not there.
      {"exists", "", "present"},
      {"exists", "vt/base/stat@1:EIO", "error"},
      {"exists", "vt/base/stat@1:EACCES", "error"},
      {"name", "vt/base/lstat@1:EIO", "error"},
      {"flush", "", "ok"},
      {"flush", "vt/base/syncfs@1:EIO", "failed:EIO"},
      {"free", "", "ok"},
      {"free", "vt/base/statvfs@1:EIO", "failed:EIO"},
      // A file is published only once its bytes and then its new name are flushed: a flush that
      // fails is a failure, and the new name goes again.
      {"atomic", "", "ok made"},
      {"atomic", "posix/io/sync/fsync@1:EIO", "failed:EIO none"},
      {"atomic", "posix/io/sync/fsync@2:EIO", "failed:EIO none"},
      // A new name is taken by an exclusive rename; only a file system without the means for one
      // (neither renameat2's flag nor hard links) gets a last look and a plain rename, never a disk
      // that fails the rename.
      {"publish", "", "ok made"},
      {"publish", "vt/base/renameat2@1:EIO", "failed:EIO none"},
      {"publish", "vt/base/renameat2@1:EINVAL,vt/base/link@1:EIO", "failed:EIO none"},
      {"publish", "vt/base/renameat2@1:EINVAL,vt/base/link@1:EPERM", "ok made"},
      {"publish", "vt/base/renameat2@1:ENOSYS,vt/base/link@1:EOPNOTSUPP", "ok made"},
      {"place", "", "ok made"},
      {"place", "posix/io/sync/fsync@1:EIO", "failed:EIO none"},
      // A storage's copy is placed the same way: without exclusive renames or hard links, after a
      // last look; a look or a rename that fails leaves no copy at the name.
      {"place", "vt/base/renameat2@1:EINVAL,vt/base/link@1:EPERM", "ok made"},
      {"place", "vt/base/renameat2@1:EINVAL,posix/io/dir/unlink@1:EIO", "failed:EIO none"},
      {"place", "vt/base/renameat2@1:EINVAL,vt/base/link@1:EPERM,vt/base/lstat@1:EIO", "failed:EIO none"},
      {"place", "vt/base/renameat2@1:EINVAL,vt/base/link@1:EPERM,posix/io/dir/rename@1:EIO",
       "failed:EIO none"},
      {"backup", "", "ok made"},
      {"backup", "posix/io/sync/fsync@2:EIO", "failed:EIO none"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RunOperation(c.operation, c.plan), c.outcome) << c.operation << " " << c.plan;
}

}  // namespace
