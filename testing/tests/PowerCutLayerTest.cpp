// The power-cut layer itself: what a cut keeps of each kind of change (a write never synced is lost,
// a synced one stays, a name is durable only once its folder is synced, a torn write keeps whole
// sectors), where the cut points fall, and a plan's text.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/FileSystem.h"
#include "testing/PowerCutSweep.h"
#include "testing/TempFolder.h"

namespace {

using vt_test::PowerCutPlan;
using Files = std::map<std::string, std::string>;

// Runs file calls given as words, one call an argument, below the folder (args[0]):
//   "w NAME TEXT" append   "o NAME TEXT" write over (O_TRUNC)   "p NAME OFFSET COUNT CHAR" pwrite
//   "t NAME SIZE" ftruncate   "s NAME" fsync (a file or folder, "." the folder itself)   "S" syncfs
//   "r FROM TO" rename   "u NAME" unlink   "m NAME" mkdir   "x NAME" rmdir   "c FROM TO" copy_file_range
//   "k NAME TEXT" a file made by mkstemp ("NAME.XXXXXX"), written and renamed to NAME
// The road's result is the number of calls that failed.
VT_FAULT_ROAD(PowerCutScript) {
  const std::string folder = road.args()[0];
  // Maps a script name to a path below the folder: "." is the folder itself and any other name is
  // joined with a slash, so "d/x" reaches file x inside subfolder d.
  const auto at = [&](const std::string& name) { return name == "." ? folder : folder + "/" + name; };
  // The lambda hands road.Run its count of failed calls; a failing call is counted and the script
  // goes on to the next one.
  return road.Run([&] {
    int failed = 0;
    // Starts at 1 because args[0] is the folder, not a call.
    for (std::size_t i = 1; i < road.args().size(); ++i) {
      std::istringstream words(road.args()[i]);
      std::string call, a, b;
      // Words split on whitespace, so a TEXT argument is one word with no spaces. For "p" the
      // second word b holds the offset, and the count and fill byte are read after it. For "S"
      // both a and b stay empty.
      words >> call >> a >> b;
      bool ok = true;
      if (call == "w" || call == "o") {
        // Both calls create a missing file with mode 0644. "w" adds after the current end, while
        // "o" empties the file first, so "o a new" on "old" leaves "new" until a cut.
        const int fd = ::open(at(a).c_str(), O_WRONLY | O_CREAT | (call == "w" ? O_APPEND : O_TRUNC), 0644);
        // A short write counts as a failure, just as a failed open does.
        ok = fd >= 0 && ::write(fd, b.data(), b.size()) == ssize_t(b.size());
        if (fd >= 0) ::close(fd);
      } else if (call == "p") {
        std::size_t count = 0;
        char byte = 0;
        // For "p a 256 1536 b" this reads count 1536 and fill byte 'b', while b already holds the
        // offset "256".
        words >> count >> byte;
        const std::string bytes(count, byte);
        // Neither O_APPEND nor O_TRUNC is set, so bytes outside the written range keep their old
        // contents.
        const int fd = ::open(at(a).c_str(), O_WRONLY | O_CREAT, 0644);
        ok = fd >= 0 && ::pwrite(fd, bytes.data(), count, std::stoll(b)) == ssize_t(count);
        if (fd >= 0) ::close(fd);
      } else if (call == "t") {
        // There is no O_CREAT here, so truncating a missing file fails and is counted.
        const int fd = ::open(at(a).c_str(), O_WRONLY);
        ok = fd >= 0 && ::ftruncate(fd, std::stoll(b)) == 0;
        if (fd >= 0) ::close(fd);
      } else if (call == "s" || call == "S") {
        // "S" opens the folder whatever its argument. "s ." reaches the same folder through at(),
        // and "s NAME" opens that file or subfolder.
        const int fd = ::open(call == "S" ? folder.c_str() : at(a).c_str(), O_RDONLY);
        // syncfs flushes the whole filesystem that holds the folder, while fsync flushes only the
        // one opened file or folder.
        ok = fd >= 0 && (call == "S" ? ::syncfs(fd) : ::fsync(fd)) == 0;
        if (fd >= 0) ::close(fd);
      } else if (call == "r") {
        ok = ::rename(at(a).c_str(), at(b).c_str()) == 0;
      } else if (call == "u") {
        ok = ::unlink(at(a).c_str()) == 0;
      } else if (call == "m") {
        ok = ::mkdir(at(a).c_str(), 0755) == 0;
      } else if (call == "x") {
        ok = ::rmdir(at(a).c_str()) == 0;
      } else if (call == "k") {
        // mkstemp fills the six X characters in place, so pattern holds the real temporary name
        // when it is renamed below.
        std::string pattern = at(a) + ".XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        // The && chain skips the rename when the write failed. The temporary file is never
        // fsynced, so when a cut loses every unsynced change only its name can survive, and NAME
        // comes back empty.
        ok = fd >= 0 && ::write(fd, b.data(), b.size()) == ssize_t(b.size()) &&
             ::rename(pattern.c_str(), at(a).c_str()) == 0;
        if (fd >= 0) ::close(fd);
      } else if (call == "c") {
        const int in = ::open(at(a).c_str(), O_RDONLY);
        // O_EXCL makes the copy fail when the destination already exists.
        const int out = ::open(at(b).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        struct stat st {};
        // With null offsets, copy_file_range uses and advances the descriptors' own offsets. One
        // call must copy all st_size bytes; an empty source copies 0 and still passes.
        ok = in >= 0 && out >= 0 && ::fstat(in, &st) == 0 &&
             ::copy_file_range(in, nullptr, out, nullptr, std::size_t(st.st_size), 0) == st.st_size;
        if (in >= 0) ::close(in);
        if (out >= 0) ::close(out);
      } else {
        ok = false;
      }
      failed += ok ? 0 : 1;
    }
    return failed;
  });
}

// Builds the starting files. A key ending in "/" is a folder, and its bytes are ignored. The map
// sorts "d/" before "d/x", since a prefix sorts first, so a folder is made before the files inside
// it. An ASSERT here returns only from this function, not from the test.
void MakeFiles(const std::string& folder, const Files& files) {
  for (const auto& [path, bytes] : files) {
    if (path.back() == '/')
      ASSERT_TRUE(vt::CreateFolders(folder + "/" + path.substr(0, path.size() - 1)));
    else
      ASSERT_TRUE(vt_test::WriteFileBytes(folder + "/" + path, bytes));
  }
}

struct Cut {
  Files files;
  vt_test::FaultRun run;
};

// Runs one script in a fresh temporary folder and snapshots the folder afterwards, so the result
// shows what the cut kept. An empty plan runs with no cut, which is how the clean run below gets
// fired == 0.
Cut RunCut(const Files& before, const std::vector<std::string>& calls, const std::string& plan) {
  vt_test::TempFolder folder;
  MakeFiles(folder.path(), before);
  std::vector<std::string> args{folder.path()};
  args.insert(args.end(), calls.begin(), calls.end());
  Cut cut;
  cut.run = vt_test::RunPowerCutRoad("PowerCutScript", args, folder.path(),
                                     plan.empty() ? std::nullopt : PowerCutPlan::Parse(plan));
  cut.files = vt_test::SnapshotFolder(folder.path());
  return cut;
}

TEST(PowerCutLayer, ACutKeepsWhatWasMadeDurableAndNothingElse) {
  VT_REQUIRE_POWER_CUT();
  struct Case {
    const char* what;
    Files before;
    std::vector<std::string> calls;
    const char* plan;
    Files after;
  };
  const std::string old = "old";
  // A plan reads "cut@POINT:MODE", where POINT is a cut point's number or end. Mode all loses
  // every unsynced change and none loses nothing. In "cut@2:all" on "w a 1, s a, w a 2, s a, w a
  // 3", the two fsyncs are the cut points, so the cut falls before the second one: "1" was synced
  // and "2" is lost. With "cut@2:none" the file keeps "old12".
  const Case cases[] = {
      {"a write never synced is lost", {{"a", old}}, {"w a NEW"}, "cut@end:all", {{"a", "old"}}},
      {"a synced write stays", {{"a", old}}, {"w a NEW", "s a"}, "cut@end:all", {{"a", "oldNEW"}}},
      {"a write after the sync is lost",
       {{"a", old}},
       {"w a 1", "s a", "w a 2"},
       "cut@end:all",
       {{"a", "old1"}}},
      {"nothing is lost when the cut loses nothing",
       {{"a", old}},
       {"w a NEW", "r a b"},
       "cut@end:none",
       {{"b", "oldNEW"}}},
      {"a write over the whole file, not synced, leaves the old bytes",
       {{"a", old}},
       {"o a new"},
       "cut@end:all",
       {{"a", "old"}}},
      {"a truncation not synced is undone",
       {{"a", "0123456789"}},
       {"t a 3"},
       "cut@end:all",
       {{"a", "0123456789"}}},
      {"a new file in a folder never synced is gone", {}, {"w b data", "s b"}, "cut@end:all", {}},
      {"a new file whose folder was synced but not its bytes is empty",
       {},
       {"w b data", "s ."},
       "cut@end:all",
       {{"b", ""}}},
      {"a rename without a folder sync is undone",
       {},
       {"w t data", "s t", "s .", "r t f"},
       "cut@end:all",
       {{"t", "data"}}},
      {"a rename with its folder synced lasts",
       {},
       {"w t data", "s t", "s .", "r t f", "s ."},
       "cut@end:all",
       {{"f", "data"}}},
      {"a rename over a file, not synced, leaves the old file",
       {{"f", old}},
       {"w t new", "s t", "s .", "r t f"},
       "cut@end:all",
       {{"f", "old"}, {"t", "new"}}},
      {"a rename of a file whose bytes were never synced leaves it empty",
       {},
       {"w t data", "s .", "r t f", "s ."},
       "cut@end:all",
       {{"f", ""}}},
      {"an unlink without a folder sync is undone", {{"a", old}}, {"u a"}, "cut@end:all", {{"a", "old"}}},
      // (the new file mostly gets the removed one's inode number: a journal made again per commit)
      {"a file made again after an unlink holds nothing of the one removed",
       {},
       {"w j first", "s j", "s .", "u j", "s .", "w j again", "s ."},
       "cut@end:all",
       {{"j", ""}}},
      {"an unlink with its folder synced lasts", {{"a", old}}, {"u a", "s ."}, "cut@end:all", {}},
      {"a folder never synced in its parent is gone with its files",
       {},
       {"m d", "w d/x data", "s d/x", "s d"},
       "cut@end:all",
       {}},
      {"a folder synced in its parent keeps its synced files",
       {},
       {"m d", "w d/x data", "s d/x", "s d", "s ."},
       "cut@end:all",
       {{"d/", ""}, {"d/x", "data"}}},
      {"a folder's rename without a sync is undone",
       {{"d/", ""}, {"d/x", "1"}},
       {"r d e"},
       "cut@end:all",
       {{"d/", ""}, {"d/x", "1"}}},
      {"a folder's rename with a sync moves its files",
       {{"d/", ""}, {"d/x", "1"}},
       {"r d e", "s ."},
       "cut@end:all",
       {{"e/", ""}, {"e/x", "1"}}},
      {"a rename between folders, neither synced, is undone whole",
       {{"d/", ""}, {"e/", ""}, {"d/x", "1"}},
       {"r d/x e/x"},
       "cut@end:all",
       {{"d/", ""}, {"e/", ""}, {"d/x", "1"}}},
      {"a rename between folders lasts whole once one of them is synced",
       {{"d/", ""}, {"e/", ""}, {"d/x", "1"}},
       {"r d/x e/x", "s e"},
       "cut@end:all",
       {{"d/", ""}, {"e/", ""}, {"e/x", "1"}}},
      {"a removed folder not synced comes back", {{"d/", ""}}, {"x d"}, "cut@end:all", {{"d/", ""}}},
      {"a copy's bytes not synced are lost",
       {{"src", "data"}},
       {"c src dst", "s ."},
       "cut@end:all",
       {{"src", "data"}, {"dst", ""}}},
      {"a copy's synced bytes stay",
       {{"src", "data"}},
       {"c src dst", "s dst", "s ."},
       "cut@end:all",
       {{"src", "data"}, {"dst", "data"}}},
      {"a file made by mkstemp, renamed with its folder synced but never itself, is empty",
       {},
       {"k f data", "s ."},
       "cut@end:all",
       {{"f", ""}}},
      {"syncfs makes every change durable", {}, {"w b data", "r b c", "S"}, "cut@end:all", {{"c", "data"}}},
      {"a cut falls before its point: later calls never happen",
       {{"a", old}},
       {"w a 1", "s a", "w a 2", "s a", "w a 3"},
       "cut@2:all",
       {{"a", "old1"}}},
      {"a cut without loss keeps the unsynced writes before it",
       {{"a", old}},
       {"w a 1", "s a", "w a 2", "s a", "w a 3"},
       "cut@2:none",
       {{"a", "old12"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " (" + c.plan + ")");
    const Cut cut = RunCut(c.before, c.calls, c.plan);
    // Every case has a plan, and each is expected to fire exactly once, cut@end included.
    EXPECT_EQ(cut.run.fired, 1);
    EXPECT_EQ(cut.files, c.after);
  }
}

TEST(PowerCutLayer, CountsItsCutPointsAndEndsTheRoadAtTheCut) {
  VT_REQUIRE_POWER_CUT();
  const std::vector<std::string> calls = {"w a 1", "s a", "w b 2", "r b c", "u a", "S", "w c 3"};
  // With no plan the whole script runs: a gets "1" and is later unlinked, b's "2" is renamed to c,
  // and "3" is appended, giving c = "23".
  const Cut clean = RunCut({}, calls, "");
  // Exit code 0 is the road's own result: no call failed.
  EXPECT_EQ(clean.run.exitCode, 0);
  EXPECT_EQ(clean.run.fired, 0);
  EXPECT_EQ(clean.run.cutPoints, 4);  // fsync, rename, unlink, syncfs
  EXPECT_EQ(clean.files, (Files{{"c", "23"}}));
  // Cut before the rename, losing every unsynced change: "a" was synced but its name never was.
  const Cut cut = RunCut({}, calls, "cut@2:all");
  // At a cut the road ends with kPowerCutExit instead of its own result.
  EXPECT_EQ(cut.run.exitCode, vt_test::kPowerCutExit);
  EXPECT_EQ(cut.run.fired, 1);
  // b was never synced either, so the folder comes back empty.
  EXPECT_EQ(cut.files, Files{});
  // At the end the road's own result stays.
  EXPECT_EQ(RunCut({}, {"u missing"}, "cut@end:all").run.exitCode, 1);
}

// A torn write keeps each 512-byte sector of the file whole, old or new; the seeds give some of
// each, and one seed gives the same cut each time.
TEST(PowerCutLayer, ATornWriteKeepsWholeSectors) {
  VT_REQUIRE_POWER_CUT();
  const Files before = {{"a", std::string(2048, 'a')}};
  // 1536 bytes of 'b' at offset 256 cover 256..1792. That is the back half of sector 0, all of
  // sectors 1 and 2, and the front half of sector 3 of the 2048-byte file.
  const std::vector<std::string> calls = {"p a 256 1536 b"};
  bool mixed = false;
  // The test expects at least one of these six seeds to leave some pieces new and some old.
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    const std::string plan = "cut@end:torn/" + std::to_string(seed);
    SCOPED_TRACE(plan);
    const Cut cut = RunCut(before, calls, plan);
    // at() throws, failing the test, if the cut left no file a.
    const std::string bytes = cut.files.at("a");
    // The write ends inside the file, so no cut may change its length.
    ASSERT_EQ(bytes.size(), 2048u);
    EXPECT_EQ(bytes.substr(0, 256), std::string(256, 'a'));
    int fresh = 0;
    // The write covers the sectors' pieces 256..512, 512..1024, 1024..1536, 1536..1792.
    for (const auto& [from, to] :
         std::vector<std::pair<int, int>>{{256, 512}, {512, 1024}, {1024, 1536}, {1536, 1792}}) {
      const std::string piece = bytes.substr(from, to - from);
      // Each piece lies within one sector, so it must be all 'b' or all 'a', never a mix.
      const bool isNew = piece == std::string(piece.size(), 'b');
      EXPECT_TRUE(isNew || piece == std::string(piece.size(), 'a')) << from;
      fresh += isNew;
    }
    EXPECT_EQ(bytes.substr(1792), std::string(256, 'a'));
    // Only a torn outcome counts: 0 new pieces means the whole write was lost, and 4 means all of
    // it was kept.
    mixed = mixed || (fresh > 0 && fresh < 4);
    // Running the same plan again must give the same bytes.
    EXPECT_EQ(RunCut(before, calls, plan).files, cut.files) << "the same seed cut otherwise";
  }
  EXPECT_TRUE(mixed) << "no seed tore the write";
}

// Parse must accept each good text, and Text must print it back unchanged. Every bad text must be
// rejected: empty, a zero or non-numeric point, no mode, an unknown mode, a seed on all, an empty
// seed, or no "cut".
TEST(PowerCutPlanText, ReadsWhatItWrites) {
  for (const char* text : {"cut@1:all", "cut@12:none", "cut@3:subset/7", "cut@4:torn/9", "cut@end:all"}) {
    const auto plan = PowerCutPlan::Parse(text);
    ASSERT_TRUE(plan) << text;
    EXPECT_EQ(plan->Text(), text);
  }
  for (const char* bad :
       {"", "cut@0:all", "cut@x:all", "cut@3", "cut@3:half", "cut@3:all/2", "cut@3:torn/", "@3:all"})
    EXPECT_FALSE(PowerCutPlan::Parse(bad)) << bad;
}

}  // namespace
