// The start-up sweep of recorded temporaries keeps every record it could not act on: a folder
// mounted read-only or not mounted at the sweep keeps its abandoned temporary recorded, and the
// sweep after it, with the folder back, removes it. Nothing but the recorded temporary is removed.
#include "platform/base/OwnedTemporaryFile.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/FaultPoint.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "testing/ChildProcess.h"
#include "testing/FaultPlan.h"
#include "testing/FaultSweep.h"
#include "testing/TempFolder.h"

namespace {

// Makes a recorded temporary beside args[0] (and its companion with a second argument) and ends
// without releasing it, as a killed writer would: the record stays, the lock goes with the process.
VT_TEST_CHILD(AbandonedTemporaryWriter) {
  auto* temporary = new vt::OwnedTemporaryFile;  // never released: the process just ends
  if (!temporary->Create(args.at(0))) return 2;
  if (args.size() > 1 && !temporary->CreateCompanion()) return 3;
  std::fflush(nullptr);
  ::_exit(0);
}

// args: folder holding "from" and "to". Copies from over to whole with the plan armed; the
// answer goes (unarmed) to folder/outcome: "copied", or "failed:" and the errno's name.
VT_FAULT_ROAD(CopyWholeRoad) {
  const std::string folder = road.args()[0];
  ::setenv("VANTREL_ROOT", folder.c_str(), 1);  // no installation: the temporary is not recorded
  std::string outcome;
  road.Run([&] {
    const bool copied = vt::CopyFileWhole(folder + "/from", folder + "/to", true);
    outcome = copied ? "copied" : "failed:" + vt_test::ErrorName(errno);
    return 0;
  });
  return vt_test::WriteFileBytes(folder + "/outcome", outcome) ? 0 : 1;
}

// The owner record beside a temporary of the tagged shape: ".~vt-<owner>~.owner".
std::string OwnerRecordOf(const std::string& temporaryName) {
  return temporaryName.substr(0, temporaryName.find('~', 5)) + "~.owner";
}

bool IsOwnerRecord(const std::string& name) {
  return name.rfind(".~vt-", 0) == 0 && name.size() > 7 && name.compare(name.size() - 7, 7, "~.owner") == 0;
}

// The names in folder but owner records.
std::vector<std::string> TemporaryNames(const std::string& folder) {
  std::vector<std::string> names = vt_test::FolderNames(folder);
  std::erase_if(names, IsOwnerRecord);
  return names;
}

class OwnedTemporaryFileTest : public vt_test::TempRootTest {
 protected:
  void SetUp() override {
    TempRootTest::SetUp();
    ASSERT_TRUE(vt::CreateFolders(Path("Morvane/Vantrel")));
    ASSERT_TRUE(vt::CreateFolders(Path("out")));
  }
  std::vector<std::string> Records() const {
    return vt_test::FolderNames(Path("Morvane/Vantrel/.temporaries-" + std::to_string(::geteuid())));
  }
  std::optional<vt_test::FaultArm> refusal_;  // a removal the folder refuses
};

TEST_F(OwnedTemporaryFileTest, SweepKeepsTheRecordsItCouldNotActOn) {
  VT_REQUIRE_FAULTS();
  const std::function<void()> nothing = [] {};
  const auto moveFolder = [this](const char* from, const char* to) {
    return [this, from, to] { ASSERT_EQ(::rename(Path(from).c_str(), Path(to).c_str()), 0); };
  };
  const auto failRemove = [this](int error) {
    return [this, error] {
      refusal_.emplace(vt_test::FaultPlan::Nth(vt::fault_point::kTemporaryRemove, 1, error));
    };
  };
  const struct Case {
    const char* name;
    std::function<void()> beforeFirst;   // the state at the first sweep
    std::function<void()> beforeSecond;  // and what changed by the second
    int removedFirst;
  } cases[] = {
      {"folder as it was", nothing, nothing, 1},
      {"folder read-only at the sweep, then writable", failRemove(EROFS), nothing, 0},
      {"folder not ours to write at the sweep, then ours", failRemove(EACCES), nothing, 0},
      {"file busy at the sweep, then free", failRemove(EBUSY), nothing, 0},
      {"folder absent at the sweep, then back", moveFolder("out", "away"), moveFolder("away", "out"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Beside the abandoned temporary: a user's file and a file that only looks like a temporary.
    const std::string user = Path("out/000001.DAE");
    const std::string lookalike = Path("out/.000002.DAE.tmpABCDEF");
    ASSERT_TRUE(vt::WriteFileAtomic(user, "user"));
    ASSERT_TRUE(vt::WriteFileAtomic(lookalike, "mine"));
    ASSERT_EQ(vt_test::WaitChild(vt_test::SpawnChild("AbandonedTemporaryWriter", {Path("out/000002.DAE")})),
              0);
    ASSERT_EQ(vt_test::FolderNames(Path("out")).size(), 4u);  // with the killed writer's owner record
    ASSERT_EQ(Records().size(), 1u);

    c.beforeFirst();
    EXPECT_EQ(vt::OwnedTemporaryFile::RemoveAbandoned(), c.removedFirst);
    refusal_.reset();
    EXPECT_EQ(Records().size(), c.removedFirst == 1 ? 0u : 1u) << "a record went without its file";
    c.beforeSecond();
    EXPECT_EQ(vt::OwnedTemporaryFile::RemoveAbandoned(), 1 - c.removedFirst);

    EXPECT_EQ(vt_test::FolderNames(Path("out")),
              (std::vector<std::string>{".000002.DAE.tmpABCDEF", "000001.DAE"}));
    EXPECT_EQ(vt_test::ReadFileBytes(user), "user");
    EXPECT_EQ(vt_test::ReadFileBytes(lookalike), "mine");
    EXPECT_TRUE(Records().empty());
    ASSERT_TRUE(vt::RemoveTree(Path("out")) && vt::CreateFolder(Path("out")));
  }
}

// A record goes once its file is proven gone: the folder is there and the name is absent or
// leads to another file.
TEST_F(OwnedTemporaryFileTest, SweepDropsTheRecordsOfFilesProvenGone) {
  const struct Case {
    const char* name;
    std::function<void(const std::string& temporary)> change;
    const char* left;  // what stands under the temporary name afterwards ("" nothing)
  } cases[] = {
      {"name absent", [](const std::string& t) { ASSERT_TRUE(vt::DeleteFile(t)); }, ""},
      {"name leads to another file",  // made while ours still stands, so that it is another inode
       [](const std::string& t) { ASSERT_TRUE(vt::WriteFileAtomic(t, "other")); }, "other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(vt_test::WaitChild(vt_test::SpawnChild("AbandonedTemporaryWriter", {Path("out/A.DAE")})), 0);
    const std::vector<std::string> names = TemporaryNames(Path("out"));
    ASSERT_EQ(names.size(), 1u);
    const std::string temporary = Path("out/" + names[0]);
    c.change(temporary);
    EXPECT_EQ(vt::OwnedTemporaryFile::RemoveAbandoned(), 0);
    EXPECT_TRUE(Records().empty());
    EXPECT_EQ(vt_test::ReadFileBytes(temporary), c.left);
    // With the last of its writer's temporaries its owner record went: no litter in the folder.
    if (*c.left == '\0') {
      EXPECT_EQ(vt_test::FolderNames(Path("out")), std::vector<std::string>{});
    }
    ASSERT_TRUE(vt::RemoveTree(Path("out")) && vt::CreateFolder(Path("out")));
  }
}

// A writer whose removal of its temporary failed releases it still standing: the record stays, and
// the next sweep removes the file. A temporary that was given its final name or removed leaves no
// record behind.
TEST_F(OwnedTemporaryFileTest, ReleaseKeepsTheRecordOfATemporaryLeftStanding) {
  const struct Case {
    const char* name;
    std::function<void(const std::string& temporary)> end;  // what the writer did before releasing
    std::size_t recordsLeft;
    std::vector<std::string> namesAfterSweep;
  } cases[] = {
      {"removal failed", [](const std::string&) {}, 1, {}},
      {"removed", [](const std::string& t) { ASSERT_TRUE(vt::DeleteFile(t)); }, 0, {}},
      {"given its final name",
       [this](const std::string& t) { ASSERT_TRUE(vt::MoveFile(t, Path("out/A.DAE"))); },
       0,
       {"A.DAE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      vt::OwnedTemporaryFile temporary;
      ASSERT_TRUE(temporary.Create(Path("out/A.DAE")));
      ASSERT_EQ(Records().size(), 1u);
      c.end(temporary.Path());
    }
    EXPECT_EQ(Records().size(), c.recordsLeft);
    EXPECT_EQ(vt::OwnedTemporaryFile::RemoveAbandoned(), static_cast<int>(c.recordsLeft));
    EXPECT_TRUE(Records().empty());
    EXPECT_EQ(vt_test::FolderNames(Path("out")), c.namesAfterSweep);
    ASSERT_TRUE(vt::RemoveTree(Path("out")) && vt::CreateFolder(Path("out")));
  }
}

// A release whose owner record cannot go keeps the register's record: the next start's sweep,
// which finds the folder through it, then finds the temporary gone and removes the owner record
// with the register's record. Forgotten at the release, the owner record would stay for good (no
// start would look in that folder again). The record is made unremovable by a folder put under its
// name (its unlink fails with EISDIR, as a failed removal would), then given back as the record.
TEST_F(OwnedTemporaryFileTest, ReleaseKeepsTheRegisterWhileTheOwnerRecordStays) {
  std::string record, recordBytes;
  {
    vt::OwnedTemporaryFile temporary;
    ASSERT_TRUE(temporary.Create(Path("out/A.DAE")));
    ASSERT_EQ(Records().size(), 1u);
    for (const std::string& name : vt_test::FolderNames(Path("out")))
      if (IsOwnerRecord(name)) record = Path("out/" + name);
    ASSERT_FALSE(record.empty());
    recordBytes = vt_test::ReadFileBytes(record);
    ASSERT_TRUE(vt::DeleteFile(temporary.Path()));
    ASSERT_TRUE(vt::DeleteFile(record) && vt::CreateFolder(record));
  }
  EXPECT_EQ(Records().size(), 1u) << "the register forgot a folder that still holds an owner record";
  ASSERT_TRUE(vt::RemoveTree(record));
  ASSERT_TRUE(vt_test::WriteFileBytes(record, recordBytes));
  EXPECT_EQ(vt::OwnedTemporaryFile::RemoveAbandoned(), 0);  // no temporary left to remove
  EXPECT_EQ(vt_test::FolderNames(Path("out")), std::vector<std::string>{});
  EXPECT_TRUE(Records().empty());
}

// What a whole copy does with what stands at its destination.
TEST_F(OwnedTemporaryFileTest, CopyWholeReplacesOnlyAWritableFile) {
  const struct Case {
    const char* name;
    std::function<void(const std::string& to)> place;  // what stands at to before
    bool replace;
    int error;              // 0: copied
    const char* at;         // what to reads afterwards
    const char* elsewhere;  // what out/kept reads afterwards (nullptr: not there)
  } cases[] = {
      {"nothing", [](const std::string&) {}, false, 0, "copy", nullptr},
      {"a file, not to be replaced",
       [](const std::string& to) { ASSERT_TRUE(vt::WriteFileAtomic(to, "old")); }, false, EEXIST, "old",
       nullptr},
      {"a file", [](const std::string& to) { ASSERT_TRUE(vt::WriteFileAtomic(to, "old")); }, true, 0, "copy",
       nullptr},
      {"a read-only file",
       [](const std::string& to) {
         ASSERT_TRUE(vt::WriteFileAtomic(to, "old") && vt::SetReadOnly(to, true));
       },
       true, EACCES, "old", nullptr},
      {"a link to a file kept elsewhere",
       [this](const std::string& to) {
         ASSERT_TRUE(vt::WriteFileAtomic(Path("out/kept"), "old"));
         ASSERT_EQ(::symlink(Path("out/kept").c_str(), to.c_str()), 0);
       },
       true, 0, "copy", "copy"},
      {"a link leading nowhere",
       [this](const std::string& to) { ASSERT_EQ(::symlink(Path("out/kept").c_str(), to.c_str()), 0); }, true,
       EEXIST, "", nullptr},
      {"the source itself",
       [this](const std::string& to) { ASSERT_EQ(::link(Path("source").c_str(), to.c_str()), 0); }, true,
       EINVAL, "copy", nullptr},
  };
  ASSERT_TRUE(vt::WriteFileAtomic(Path("source"), "copy"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string to = Path("out/000001.DAE");
    c.place(to);
    errno = 0;
    EXPECT_EQ(vt::CopyFileWhole(Path("source"), to, c.replace), c.error == 0);
    if (c.error) {
      EXPECT_EQ(errno, c.error);
    }
    EXPECT_EQ(vt_test::ReadFileBytes(to), c.at);
    if (c.elsewhere) {
      EXPECT_EQ(vt_test::ReadFileBytes(Path("out/kept")), c.elsewhere);
    }
    for (const std::string& name : vt_test::FolderNames(Path("out")))
      EXPECT_FALSE(vt::OwnedTemporaryFile::IsTemporaryName(name)) << name;
    EXPECT_TRUE(Records().empty());
    ASSERT_TRUE(vt::RemoveTree(Path("out")) && vt::CreateFolder(Path("out")));
  }
}

// A move to another file system copies through a recorded temporary, so that a kill in the
// middle of it leaves nothing beside the destination for good.
TEST_F(OwnedTemporaryFileTest, MoveAcrossFileSystemsCopiesThroughARecordedTemporary) {
  vt_test::TempFolder here(VT_BINARY_ROOT);
  vt_test::TempFolder there("/dev/shm");
  struct stat a {
  }, b{};
  if (here.path().empty() || there.path().empty() || ::stat(here.path().c_str(), &a) != 0 ||
      ::stat(there.path().c_str(), &b) != 0 || a.st_dev == b.st_dev) {
    GTEST_SKIP() << "no second file system at hand";
  }
  const std::string payload(200000, 'x');
  ASSERT_TRUE(vt::WriteFileAtomic(here / "data.DAD", payload));
  std::size_t recordsMidway = 0, hiddenMidway = 0;
  vt::OwnedTemporaryFileTestHook::SetAfterPiece([&] {
    recordsMidway = std::max(recordsMidway, Records().size());
    for (const std::string& name : vt_test::FolderNames(there.path()))
      if (vt::OwnedTemporaryFile::IsTemporaryName(name)) hiddenMidway = 1;
  });
  const bool moved = vt::MoveFile(here / "data.DAD", there / "data.DAD");
  vt::OwnedTemporaryFileTestHook::SetAfterPiece(nullptr);
  ASSERT_TRUE(moved);
  EXPECT_EQ(recordsMidway, 1u);
  EXPECT_EQ(hiddenMidway, 1u);
  EXPECT_EQ(vt_test::ReadFileBytes(there / "data.DAD"), payload);
  EXPECT_EQ(vt_test::FolderNames(there.path()), std::vector<std::string>{"data.DAD"});
  EXPECT_TRUE(Records().empty());
}

// One judge for every shape a temporary had: what no writer holds goes, whether it was named as
// this build names it or as older builds did (".<name>.tmpXXXXXX", and the tagged names whose owner
// was "<machine>-<boot>-<pid>-<start>"); a held temporary and the companion of a held one stay,
// the companion of a writer that is gone goes. Sweeping a final name takes only its temporaries,
// sweeping a folder only the tagged ones (an untagged hidden name may be a user's own file).
TEST_F(OwnedTemporaryFileTest, OneJudgeForEveryShapeOfTemporary) {
  const std::string out = Path("out");
  vt::OwnedTemporaryFile held;
  ASSERT_TRUE(held.Create(out + "/A.xls"));
  ASSERT_TRUE(held.CreateCompanion());
  // A finished file renamed onto the companion, as the workbook writer puts its file in place.
  ASSERT_TRUE(vt_test::WriteFileBytes(Path("whole"), "whole"));
  ASSERT_EQ(::rename(Path("whole").c_str(), held.Companion().c_str()), 0);
  const std::string heldName(vt::FileNamePart(held.Path()));
  EXPECT_EQ(heldName.rfind(".~vt-", 0), 0u) << heldName;
  EXPECT_TRUE(vt::OwnedTemporaryFile::IsTemporaryName(heldName));
  ASSERT_EQ(
      vt_test::WaitChild(vt_test::SpawnChild("AbandonedTemporaryWriter", {out + "/A.xls", "companion"})), 0);
  ASSERT_EQ(vt_test::WaitChild(vt_test::SpawnChild("AbandonedTemporaryWriter", {out + "/B.xls"})), 0);
  const std::vector<std::string> older = {
      ".A.xls.tmpAb12Cd", ".~vt-0badc0de-0badc0de-4242-1234567~A.xls.tmpAbC123", ".B.xls.tmpAb12Cd"};
  for (const std::string& name : older) ASSERT_TRUE(vt_test::WriteFileBytes(out + "/" + name, "older"));
  const auto left = [&] {
    std::vector<std::string> names;
    for (const std::string& name : vt_test::FolderNames(out))
      if (name != heldName && name != vt::FileNamePart(held.Companion()) && name != OwnerRecordOf(heldName))
        names.push_back(name);
    return names;
  };
  // The killed A's two and its owner record, the killed B's one and its record, three older ones.
  ASSERT_EQ(left().size(), 8u);

  // A's: the killed writer's temporary and companion and both older shapes, and with the last of
  // the killed writer's temporaries its owner record; B's stay.
  EXPECT_EQ(vt::OwnedTemporaryFile::RemoveAbandonedOf(out + "/A.xls"), 4);
  std::vector<std::string> names = left();
  ASSERT_EQ(names.size(), 3u);
  for (const std::string& name : names)
    EXPECT_TRUE(name.find("B.xls.tmp") != std::string::npos || IsOwnerRecord(name)) << name;
  // The folder: B's tagged one, never the untagged older one.
  EXPECT_EQ(vt::OwnedTemporaryFile::RemoveAbandonedIn(out), 1);
  EXPECT_EQ(left(), std::vector<std::string>{".B.xls.tmpAb12Cd"});
  EXPECT_TRUE(vt::FileExists(held.Path()));
  EXPECT_EQ(vt_test::ReadFileBytes(held.Companion()), "whole");

  // Once its writer lets go, the held one's companion goes with the next sweep.
  ASSERT_TRUE(vt::DeleteFile(held.Path()));
  held.Release();
  EXPECT_EQ(vt::OwnedTemporaryFile::RemoveAbandonedIn(out), 1);
  EXPECT_EQ(vt_test::FolderNames(out), std::vector<std::string>{".B.xls.tmpAb12Cd"});
}

// The start's sweep of the register takes a killed writer's companion with its temporary: a
// workbook killed once it stood whole under its companion's name leaves nothing behind.
TEST_F(OwnedTemporaryFileTest, StartSweepTakesTheCompanionsOfAKilledWriter) {
  ASSERT_EQ(
      vt_test::WaitChild(vt_test::SpawnChild("AbandonedTemporaryWriter", {Path("out/A.xls"), "companion"})),
      0);
  ASSERT_EQ(vt_test::FolderNames(Path("out")).size(), 3u);  // with its owner record
  ASSERT_EQ(Records().size(), 1u);
  EXPECT_EQ(vt::OwnedTemporaryFile::RemoveAbandoned(), 2);
  EXPECT_TRUE(vt_test::FolderNames(Path("out")).empty());
  EXPECT_TRUE(Records().empty());
}

// A folder shared between machines whose locks do not travel (sshfs, SMB without byte-range
// locks, NFS without lock): a lock taken here succeeds on another machine's live temporary. That
// is simulated by a killed writer (its lock is free, as a lock of elsewhere looks here) whose owner
// record is made to name another machine or boot: a bind mount on this machine would keep the
// locks. Two mounts of one folder on this machine whose locks do not travel (two sshfs or FUSE
// mounts) are simulated alike, by a record that names a process still running: only the process
// judges a writer of this machine. Every sweep (the folder's, the final name's, the register's) judges alike:
// the lock decides only for a writer of this boot of this machine, another's temporary goes only after a day
// unchanged, and a name of the program's shape with no owner record is never removed.
TEST_F(OwnedTemporaryFileTest, SharedFolderWhoseLocksDoNotTravel) {
  const std::string out = Path("out");
  const auto recordText = [](const std::string& machine, const std::string& boot) {
    return "machine " + machine + "\nboot " + boot + "\n";
  };
  const auto field = [](const std::string& text, const std::string& key) {
    const std::size_t at = text.find(key + " ") + key.size() + 1;
    return text.substr(at, text.find('\n', at) - at);
  };
  const std::string elsewhere = "0123456789abcdef0123456789abcdef";
  // This test process stands for a live writer of this machine whose lock, taken through another
  // mount of the folder, is not seen here; a start time one off names a process that took its id.
  const std::string self = vt_test::ReadFileBytes("/proc/self/stat");
  const std::size_t fields = self.rfind(')') + 2;
  std::vector<std::string> stat;
  for (std::size_t at = fields; at < self.size();) {
    const std::size_t end = std::min(self.find(' ', at), self.size());
    stat.push_back(self.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_GT(stat.size(), 19u);
  const uint64_t start = std::stoull(stat[19]);
  const auto running = [&](uint64_t started) {
    return [&, started](const std::string& machine, const std::string& boot) {
      return recordText(machine, boot) + "pid " + std::to_string(::getpid()) + "\nstart " +
             std::to_string(started) + "\n";
    };
  };
  const struct Case {
    const char* name;
    // What the record says of the killed writer ("" as written), and how old its files are.
    std::function<std::string(const std::string& machine, const std::string& boot)> record;
    int days;
    bool registered;  // whether the register's entry of the temporary stays
    bool removed;
  } cases[] = {
      {"this machine's, writer gone", nullptr, 0, true, true},
      {"this machine's, writer gone, no register entry", nullptr, 0, false, true},
      {"this machine's, writer at work through another mount", running(start), 0, true, false},
      {"this machine's, writer at work through another mount, no register entry", running(start), 0, false,
       false},
      {"this machine's, its process id taken by a later process", running(start + 1), 0, true, true},
      {"another machine's, live", [&](auto&, auto& boot) { return recordText(elsewhere, boot); }, 0, true,
       false},
      {"this machine's of an earlier boot, a day not passed",
       [&](auto& machine, auto&) { return recordText(machine, elsewhere); }, 0, true, false},
      {"another machine's, unchanged for two days",
       [&](auto&, auto&) { return recordText(elsewhere, elsewhere); }, 2, true, true},
      {"the owner record unreadable, a day not passed", [&](auto&, auto&) { return std::string(600, 'x'); },
       0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(
        vt_test::WaitChild(vt_test::SpawnChild("AbandonedTemporaryWriter", {out + "/A.xls", "companion"})),
        0);
    std::vector<std::string> names = vt_test::FolderNames(out);
    ASSERT_EQ(names.size(), 3u);
    std::string record;
    for (const std::string& name : names)
      if (IsOwnerRecord(name)) record = out + "/" + name;
    ASSERT_FALSE(record.empty());
    if (c.record) {
      const std::string text = vt_test::ReadFileBytes(record);
      ASSERT_TRUE(vt_test::WriteFileBytes(record, c.record(field(text, "machine"), field(text, "boot"))));
    }
    if (c.days > 0) {
      const struct timeval then[2] = {{::time(nullptr) - c.days * 86400 - 60, 0},
                                      {::time(nullptr) - c.days * 86400 - 60, 0}};
      for (const std::string& name : names) ASSERT_EQ(::utimes((out + "/" + name).c_str(), then), 0);
    }
    // Without a register entry (another login's register, or one not written) only the owner
    // record proves the name the program's.
    if (!c.registered) {
      ASSERT_TRUE(vt::RemoveTree(Path("Morvane/Vantrel/.temporaries-" + std::to_string(::geteuid()))));
    }
    const int removed = vt::OwnedTemporaryFile::RemoveAbandonedIn(out) +
                        vt::OwnedTemporaryFile::RemoveAbandonedOf(out + "/A.xls") +
                        vt::OwnedTemporaryFile::RemoveAbandoned();
    EXPECT_EQ(removed, c.removed ? 2 : 0);
    EXPECT_EQ(vt_test::FolderNames(out), c.removed ? std::vector<std::string>{} : names);
    ASSERT_TRUE(vt::RemoveTree(out) && vt::CreateFolder(out));
    ASSERT_TRUE(vt::RemoveTree(Path("Morvane/Vantrel/.temporaries-" + std::to_string(::geteuid()))));
  }
}

// What the program itself writes in a live writer's owner record, and the judgement made from it:
// a writer of this machine whose lock is not seen here (it took the lock through another mount of
// the folder, whose locks do not travel) keeps its temporaries for as long as its process runs.
// This process is that writer: its own temporary and companion, whose lock it lets go of, as a
// sweep through the other mount finds it. Once it releases them left standing (its removal
// failed), its record names no process any more and the free lock judges them abandoned.
TEST_F(OwnedTemporaryFileTest, ALiveWritersOwnRecordKeepsWhatItsLockDoesNotShow) {
  const std::string out = Path("out");
  const auto sweepAll = [&] {
    return vt::OwnedTemporaryFile::RemoveAbandonedIn(out) +
           vt::OwnedTemporaryFile::RemoveAbandonedOf(out + "/A.xls") +
           vt::OwnedTemporaryFile::RemoveAbandoned();
  };
  vt::OwnedTemporaryFile writer;
  ASSERT_TRUE(writer.Create(out + "/A.xls"));
  ASSERT_TRUE(writer.CreateCompanion());
  ASSERT_EQ(::flock(writer.Descriptor(), LOCK_UN), 0);
  const std::vector<std::string> names = vt_test::FolderNames(out);
  ASSERT_EQ(names.size(), 3u);  // the temporary, its companion and the owner record
  EXPECT_EQ(sweepAll(), 0) << "a live writer's temporaries were taken on its lock alone";
  EXPECT_EQ(vt_test::FolderNames(out), names);
  EXPECT_EQ(Records().size(), 1u);

  writer.Release();
  EXPECT_EQ(vt_test::FolderNames(out), names);
  EXPECT_EQ(sweepAll(), 2);
  EXPECT_TRUE(vt_test::FolderNames(out).empty());
  EXPECT_TRUE(Records().empty());
}

// A whole copy whose publish fails (a disk that cannot sync it, a folder full at its rename) and
// whose temporary then cannot be removed tells the publish's error, not the removal's; the file at
// its destination stays as it was.
TEST(CopyWholeFaults, AFailedPublishWhoseRemovalFailsTooTellsTheFirstError) {
  VT_REQUIRE_FAULTS();
  const struct Case {
    const char* plan;
    const char* outcome;
  } cases[] = {
      {"posix/io/sync/fsync@1+:ENOSPC,posix/io/dir/unlink@1+:EIO", "failed:ENOSPC"},
      {"posix/io/dir/rename@1+:EDQUOT,posix/io/dir/unlink@1+:EIO", "failed:EDQUOT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plan);
    vt_test::TempFolder folder;
    folder.Write("from", "the new bytes");
    folder.Write("to", "the older bytes");
    const auto run =
        vt_test::RunFaultRoad("CopyWholeRoad", {folder.path()}, vt_test::FaultPlan::Parse(c.plan));
    ASSERT_TRUE(run.reported);
    EXPECT_GE(run.fired, 2) << "the removal was not failed";
    EXPECT_EQ(vt_test::ReadFileBytes(folder / "outcome"), c.outcome);
    EXPECT_EQ(vt_test::ReadFileBytes(folder / "to"), "the older bytes");
  }
}

// A name the program did not make is never removed: a user's file named like a temporary has
// neither a register entry nor its owner record, however old. An owner record left alone (its
// writer cut off before its temporary was made) goes once its writer is judged gone.
TEST_F(OwnedTemporaryFileTest, NamesThatAreNotProvenOursStay) {
  const std::string out = Path("out");
  const std::string user = ".~vt-0123456789abcdef~notes.txt.tmpAbC123";
  ASSERT_TRUE(vt_test::WriteFileBytes(out + "/" + user, "notes"));
  const struct timeval then[2] = {{::time(nullptr) - 3 * 86400, 0}, {::time(nullptr) - 3 * 86400, 0}};
  ASSERT_EQ(::utimes((out + "/" + user).c_str(), then), 0);
  // A killed writer's record standing alone, and one of another machine's live writer.
  ASSERT_EQ(vt_test::WaitChild(vt_test::SpawnChild("AbandonedTemporaryWriter", {out + "/B.xls"})), 0);
  std::string lone;
  for (const std::string& name : vt_test::FolderNames(out)) {
    if (name != user && !IsOwnerRecord(name)) {
      ASSERT_TRUE(vt::DeleteFile(out + "/" + name));
    } else if (name != user) {
      lone = name;
    }
  }
  ASSERT_FALSE(lone.empty());
  const std::string foreign = ".~vt-fedcba9876543210~.owner";
  ASSERT_TRUE(
      vt_test::WriteFileBytes(out + "/" + foreign, "machine 0123456789abcdef\nboot 0123456789abcdef\n"));

  EXPECT_EQ(vt::OwnedTemporaryFile::RemoveAbandonedIn(out), 0);
  EXPECT_EQ(vt::OwnedTemporaryFile::RemoveAbandoned(), 0);
  EXPECT_EQ(vt_test::FolderNames(out), (std::vector<std::string>{user, foreign}));
  EXPECT_EQ(vt_test::ReadFileBytes(out + "/" + user), "notes");
}

}  // namespace
