// Conversions whose source read or output write fails midway: the job fails, and nothing stays
// under an output's name (no file with cells or times missing called done).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "export/VTFileConverter.h"
#include "export/testing/ExportFixtures.h"
#include "platform/base/FaultPoint.h"
#include "platform/base/FileSystem.h"
#include "testing/FaultPlan.h"
#include "testing/FaultSweep.h"

namespace {

// Every file in folder: its name, size and a digest of its bytes ("older" stands for itself).
std::vector<std::pair<std::string, std::string>> Files(const std::string& folder) {
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<vt::FolderEntry> entries;
  if (!vt::ListFolder(folder, entries)) return files;
  for (const vt::FolderEntry& e : entries) {
    std::string bytes;
    EXPECT_TRUE(vt::ReadWholeFile(folder + "/" + e.name, bytes)) << e.name;
    files.emplace_back(e.name, bytes == "older" ? bytes
                                                : std::to_string(bytes.size()) + " bytes, digest " +
                                                      std::to_string(std::hash<std::string>()(bytes)));
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The program's writer refusing one kind of call from its nth on, as a full disk would.
struct RefusingWriter : FormshiftWriter {
  enum Call { String, Double, Date, Sheet } refused;
  int from;
  int calls = 0;
  RefusingWriter(Call call, int n) : refused(call), from(n) {}
  bool Refuses(Call call) { return call == refused && ++calls >= from; }
  FCONV_ECODE AddSheet(const std::string& name) override {
    return Refuses(Sheet) ? FCONV_ERROR : FormshiftWriter::AddSheet(name);
  }
  FCONV_ECODE WriteString(int r, int c, const std::string& text) override {
    return Refuses(String) ? FCONV_ERROR : FormshiftWriter::WriteString(r, c, text);
  }
  FCONV_ECODE WriteDate(int r, int c, int32_t seconds) override {
    return Refuses(Date) ? FCONV_ERROR : FormshiftWriter::WriteDate(r, c, seconds);
  }
  FCONV_ECODE WriteDouble(int r, int c, double value, short decimals) override {
    return Refuses(Double) ? FCONV_ERROR : FormshiftWriter::WriteDouble(r, c, value, decimals);
  }
};

int Convert(const std::string& source, const std::string& out, int text,
            std::function<std::unique_ptr<ConversionWriter>()> writer = nullptr) {
  VTFileConverter queue(source, out, text);
  if (writer) queue.SetConverterSetup([&](VTSingleFileConverter& c) { c.SetWriterFactory(writer); });
  return queue.RunJobs();
}

TEST(ConversionFailure, ACellTheWriterRefusesFailsTheJob) {
  vt_test::TempFolder folder;
  const std::string source = export_test::SampleFile(folder, true, "rec");
  const struct Case {
    const char* what;
    RefusingWriter::Call call;
    int from;
  } cases[] = {
      {"the first text cell", RefusingWriter::String, 1},
      {"a late text cell (the mark list)", RefusingWriter::String, 150},
      {"a sample value", RefusingWriter::Double, 30},
      {"a record time", RefusingWriter::Date, 5},
      {"the alarm list's sheet", RefusingWriter::Sheet, 2},
  };
  for (int text = 0; text <= 1; ++text) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (text ? " (text)" : " (workbook)"));
      const std::string out = folder / ("out" + std::to_string(text));
      // An older output of the same name stays as it was.
      ASSERT_TRUE(vt::CreateFolders(out));
      const std::string name = text ? "rec.txt" : "rec.xls";
      const std::string older = out + "/" + name;
      ASSERT_TRUE(vt::WriteFileAtomic(older, "older"));
      EXPECT_EQ(Convert(source, out, text,
                        [&]() -> std::unique_ptr<ConversionWriter> {
                          return std::make_unique<RefusingWriter>(c.call, c.from);
                        }),
                vt::CONVERT_FAILED);
      EXPECT_EQ(Files(out), (std::vector<std::pair<std::string, std::string>>{{name, "older"}}));
      ASSERT_TRUE(vt::DeleteFile(older));
    }
  }
}

// Each read of the source fails in turn (the nth read the readers make, once): the conversion
// either fails and leaves no output, or it did not need that read and writes what a clean run
// writes. The newer files' reader closes its file at a failed read, so there every later read
// fails too, as under a fault that persists.
TEST(ConversionFailure, AFailedReadOfTheSourceFailsTheJob) {
  VT_REQUIRE_FAULTS();
  vt_test::TempFolder folder;
  const struct Source {
    const char* what;
    std::string path;
  } sources[] = {{"newer file with lists", export_test::SampleFile(folder, true, "rec")},
                 {"older file", export_test::OlderFile(folder, false, "old")}};
  for (const Source& s : sources) {
    for (int text = 0; text <= 1; ++text) {
      SCOPED_TRACE(std::string(s.what) + (text ? " (text)" : " (workbook)"));
      const std::string clean = folder / "clean";
      ASSERT_EQ(Convert(s.path, clean, text), vt::CONVERT_DONE);
      const auto expected = Files(clean);
      ASSERT_FALSE(expected.empty());
      ASSERT_TRUE(vt::RemoveTree(clean));
      // The walk ends when the conversion no longer reaches the nth read: eight clean runs in a row.
      int failed = 0;
      for (int n = 1, clean = 0; clean < 8 && n <= 400; ++n) {
        const std::string out = folder / ("n" + std::to_string(n));
        const int result = [&] {
          vt_test::FaultArm arm(vt_test::FaultPlan::Nth(vt::fault_point::kRecorderRead, n, EIO));
          return Convert(s.path, out, text);
        }();
        if (result == vt::CONVERT_DONE) {
          ++clean;
          EXPECT_EQ(Files(out), expected) << "read " << n;
        } else {
          clean = 0;
          ++failed;
          EXPECT_EQ(result, vt::CONVERT_FAILED) << "read " << n;
          EXPECT_TRUE(Files(out).empty()) << "read " << n;
        }
        vt::RemoveTree(out);
      }
      // The walk reached the reads of the samples, not only the opening of the file.
      EXPECT_GT(failed, 5);
    }
  }
}

// A conversion that fails for a reason of the file system names it with the system's own text:
// a folder that cannot be made where a file stands, and a disk too full for the output's file.
TEST(ConversionFailure, AFileSystemFailureNamesItsReason) {
  VT_REQUIRE_FAULTS();
  vt_test::TempFolder folder;
  const std::string source = export_test::SampleFile(folder, true, "rec");
  ASSERT_TRUE(vt::WriteFileAtomic(folder / "plain", "a file, not a folder"));
  for (int text = 0; text <= 1; ++text) {
    SCOPED_TRACE(text ? "text" : "workbook");
    {
      VTFileConverter queue(source, folder / "plain/out", text);
      EXPECT_EQ(queue.RunJobs(), vt::CONVERT_FAILED);
      EXPECT_EQ(vt::ConvertFailureReason(queue.LastFailure(), queue.LastSystemError()),
                std::strerror(ENOTDIR));
    }
    {
      const std::string out = folder / ("full" + std::to_string(text));
      vt_test::FaultArm full(vt_test::FaultPlan::Nth(vt::fault_point::kTemporaryCreate, 1, ENOSPC));
      VTFileConverter queue(source, out, text);
      EXPECT_EQ(queue.RunJobs(), vt::CONVERT_FAILED);
      EXPECT_EQ(full.Fired(), 1);
      EXPECT_EQ(vt::ConvertFailureReason(queue.LastFailure(), queue.LastSystemError()),
                std::strerror(ENOSPC));
      EXPECT_TRUE(Files(out).empty());
    }
  }
  // A failure of the data keeps its own words.
  EXPECT_EQ(vt::ConvertFailureReason(vt::ConvertFailure::NoData, 0),
            vt::ConvertFailureText(vt::ConvertFailure::NoData));
  EXPECT_EQ(vt::ConvertFailureReason(vt::ConvertFailure::Other, EIO), "");
}

// args: fixture folder, "0" workbook or "1" text. The conversion of folder/big.DAE into
// folder/out; what the user is told of a failure goes to folder/reason.
VT_FAULT_ROAD(FullDiskConversion) {
  const std::string folder = road.args()[0];
  VTFileConverter queue(folder + "/big.DAE", folder + "/out", road.args()[1] == "1" ? 1 : 0);
  const int result = road.Run([&] { return queue.RunJobs(); });
  vt::WriteFileAtomic(folder + "/reason",
                      vt::ConvertFailureReason(queue.LastFailure(), queue.LastSystemError()));
  return result;
}

// A disk that fills while the output is written, at any write of it (a cell's, the close's, the
// workbook's assembly), and stays full: the user is told "No space left on device", never the
// error of the clearing up after it, and no output stays. The text output is large enough that
// its cells reach the disk before the close.
TEST(ConversionFailure, ADiskThatFillsWhileWritingSaysSo) {
  VT_REQUIRE_FAULTS();
  vt_test::TempFolder folder;
  const std::string source = export_test::SizedFile(folder, 8, 20000, false, "big");
  int runs = 0;
  auto convert = [&](const char* text, const std::optional<vt_test::FaultPlan>& plan) {
    const std::string run = folder / ("run" + std::to_string(++runs));
    EXPECT_TRUE(vt::CreateFolder(run));
    EXPECT_TRUE(vt::CopyFile(source, run + "/big.DAE", true));
    return std::pair{run, vt_test::RunFaultRoad("FullDiskConversion", {run, text}, plan)};
  };
  for (const char* text : {"0", "1"}) {
    const auto [cleanRun, clean] = convert(text, std::nullopt);
    ASSERT_EQ(clean.exitCode, vt::CONVERT_DONE);
    const auto written = Files(cleanRun + "/out");
    int failures = 0;
    for (const char* point :
         {"posix/io/rw/write", "posix/io/rw/pwrite", "posix/stdio/rw/fwrite", "posix/stdio/fflush"}) {
      for (int n : {1, 2, 13, 5000}) {
        SCOPED_TRACE(std::string(*text == '1' ? "text, " : "workbook, ") + point + " from " +
                     std::to_string(n));
        const auto [run, result] = convert(text, vt_test::FaultPlan::FromNth(point, n, ENOSPC));
        ASSERT_TRUE(result.reported);
        // A failed write of a file the conversion can do without (a lock's) leaves it done, with
        // every output whole.
        if (result.exitCode == vt::CONVERT_DONE) {
          EXPECT_EQ(Files(run + "/out"), written);
          continue;
        }
        ++failures;
        EXPECT_EQ(result.exitCode, vt::CONVERT_FAILED);
        std::string reason;
        EXPECT_TRUE(vt::ReadWholeFile(run + "/reason", reason));
        EXPECT_EQ(reason, std::strerror(ENOSPC));
        EXPECT_TRUE(Files(run + "/out").empty());
      }
    }
    EXPECT_GE(failures, 3) << "the writes were not reached";
  }
}

// Whatever call of the output's road fails (its making, a write, a flush, its publishing under
// its name) and whatever the system says (a full disk or quota, a read-only file system, no
// permission, a failing disk), the user is told the system's own words for it, and no output
// stays. A call the conversion can do without (a lock's) leaves it done, with every output whole.
TEST(ConversionFailure, EachFailedCallOfTheOutputNamesTheSystemsReason) {
  VT_REQUIRE_FAULTS();
  vt_test::TempFolder folder;
  const std::string source = export_test::SizedFile(folder, 4, 2000, false, "big");
  int runs = 0;
  auto convert = [&](const char* text, const std::optional<vt_test::FaultPlan>& plan) {
    const std::string run = folder / ("run" + std::to_string(++runs));
    EXPECT_TRUE(vt::CreateFolder(run));
    EXPECT_TRUE(vt::CopyFile(source, run + "/big.DAE", true));
    return std::pair{run, vt_test::RunFaultRoad("FullDiskConversion", {run, text}, plan)};
  };
  for (const char* text : {"0", "1"}) {
    const auto [cleanRun, clean] = convert(text, std::nullopt);
    ASSERT_EQ(clean.exitCode, vt::CONVERT_DONE);
    const auto written = Files(cleanRun + "/out");
    int failures = 0;
    for (const char* point : {"vt/base/temporary/create", "posix/io/rw/write", "posix/io/rw/pwrite",
                              "posix/io/sync/fsync", "vt/base/renameat2"}) {
      for (const int error : {ENOSPC, EDQUOT, EROFS, EACCES, EIO}) {
        SCOPED_TRACE(std::string(*text == '1' ? "text, " : "workbook, ") + point + ", " +
                     std::strerror(error));
        const auto [run, result] = convert(text, vt_test::FaultPlan::FromNth(point, 1, error));
        ASSERT_TRUE(result.reported);
        if (result.exitCode == vt::CONVERT_DONE) {
          EXPECT_EQ(Files(run + "/out"), written);
          continue;
        }
        ++failures;
        EXPECT_EQ(result.exitCode, vt::CONVERT_FAILED);
        std::string reason;
        EXPECT_TRUE(vt::ReadWholeFile(run + "/reason", reason));
        EXPECT_EQ(reason, std::strerror(error));
        EXPECT_TRUE(Files(run + "/out").empty());
      }
    }
    // The output's making, its writes and its flush fail it, each with every error.
    EXPECT_GE(failures, 15) << "the output's calls were not reached";
  }
}

// An output whose finishing fails (its publish, a flush of its last file) and whose clearing up
// fails after it (every removal refused): the user is told the first failure's words, not the
// clearing up's.
TEST(ConversionFailure, AFailedFinishWhoseClearingUpFailsTooIsToldByItsFirstError) {
  VT_REQUIRE_FAULTS();
  vt_test::TempFolder folder;
  const std::string source = export_test::SizedFile(folder, 4, 2000, false, "big");
  const struct Case {
    const char* text;  // "1" text, "0" workbook
    const char* finish;
  } cases[] = {
      {"0", "posix/io/sync/fsync@1+:ENOSPC"},  // the writer's publish and ours
      {"1", "posix/io/sync/fsync@1+:ENOSPC"},  // the files published together
      {"1", "posix/stdio/fflush@1+:ENOSPC"},   // the text file's own flush
  };
  int runs = 0;
  for (const Case& c : cases) {
    const std::string plan = std::string(c.finish) + ",posix/io/dir/unlink@1+:EIO";
    SCOPED_TRACE(std::string(*c.text == '1' ? "text, " : "workbook, ") + plan);
    const std::string run = folder / ("run" + std::to_string(++runs));
    ASSERT_TRUE(vt::CreateFolder(run));
    ASSERT_TRUE(vt::CopyFile(source, run + "/big.DAE", true));
    const auto result =
        vt_test::RunFaultRoad("FullDiskConversion", {run, c.text}, vt_test::FaultPlan::Parse(plan));
    ASSERT_TRUE(result.reported);
    EXPECT_GE(result.fired, 2);
    EXPECT_EQ(result.exitCode, vt::CONVERT_FAILED);
    std::string reason;
    EXPECT_TRUE(vt::ReadWholeFile(run + "/reason", reason));
    EXPECT_EQ(reason, std::strerror(ENOSPC));
  }
}

}  // namespace
