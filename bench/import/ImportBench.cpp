// Benchmark of the import: generated recorder files of about 20 KB and 1 MB, each set imported one
// file at a time into a fresh storage, in import groups as the worker makes them (durable: each
// group's copies, folders and commit flushed), against the least work a durable import must do,
// written here (LeastDurableImport: each source read once and written under a temporary name, one
// flush of the file system a group, the renames, one flush of the folder and one SQLite
// transaction of the file's rows with journal TRUNCATE and synchronous FULL, grouped as the
// program groups), in the same run and on the same files. `cp` + `cat` + `sync -f` is printed
// beside it, for scale. The sources are read once before timing so every side finds them cached.
// Each side runs three times, in turn, on fresh destinations; the best times are compared.
//
// The small files are also imported through the import worker (one automatic run over their
// folder, with its import list, operation log and the flush at the end of the run) and through
// `vtstore import-folder --mode manual` (a process of its own), each against the same reference.
// The system calls of the import, the worker and the reference are counted per file by kind
// (SystemCallCounts.cpp).
//
// Scaling: many small files (runs of ten files of one recording) into an empty storage, and as
// many files of one recording, each timed by tenths: the time per file of the last tenth against
// the first (a per-file cost that grows with the storage or the recording shows here). Then the
// rebuild of the first storage's index and the move of all its files to the deleted data one at a
// time, and the move of the second storage's files in groups of one commit, timed by tenths the
// same way. Elapsed time wanders on a loaded machine: each of these series also
// prints, by tenths, its processor time and its system calls per file by kind (flushes, renames,
// opens, reads and writes with their bytes, counted by SystemCallCounts.cpp) and its waits, which
// do not depend on the load, and its verdict on flatness includes the system calls.
//
// The figures are those of the import as it is built: whatever durability it has is included.
//
// Sizes (environment): VT_BENCH_IMPORT_FILES, the files of each scaling run (default 20000);
// VT_BENCH_IMPORT_SMALL, the small files of the ratios (default 2000); VT_BENCH_IMPORT_LARGE, the
// large files (default 200). A quick run: VT_BENCH_IMPORT_FILES=2000 VT_BENCH_IMPORT_SMALL=500;
// VT_BENCH_IMPORT_FILES=0 leaves the scaling runs out.
//
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/import/SqlStatementTally.h"
#include "bench/import/StraceTally.h"
#include "bench/import/SystemCallCounts.h"
#include "bench/kit/BenchKit.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "store/CVTDataStorage.h"
#include "store/CVTImportManager.h"
#include "store/DataFileVfs.h"
#include "store/IndexSchema.h"
#include "tools/recgen/SizedFiles.h"

namespace {

constexpr int kRuns = 3;
constexpr int kFilesPerRecording = 10;
constexpr int kChannels = 20;
// The program's import groups: a group ends at this many files or bytes (CVTDataStorageImportGroup.cpp;
// its third bound, half a second, the reference does not imitate).
constexpr std::size_t kGroupFiles = 256;
constexpr uint64_t kGroupBytes = 32u << 20;

// A size from the environment, or its default.
int SizeFromEnvironment(const char* name, int fallback) {
  const char* text = getenv(name);
  const int value = text && *text ? atoi(text) : 0;
  return value > 0 ? value : fallback;
}

// count files of about bytes each into folder: runs of perRecording files of one recording
// each, as a recorder writes them (perRecording 0: all of one recording).
bool Generate(const std::string& folder, int count, std::size_t bytes,
              int perRecording = kFilesPerRecording) {
  if (!vt::CreateFolders(folder)) return false;
  recgen::SizedOptions o;
  o.channels = kChannels;
  o.records = 1;
  const std::size_t overhead = recgen::WriteNewerFile(recgen::SizedNewerFile(o)).bytes.size();
  o.records = 2;
  const std::size_t record = recgen::WriteNewerFile(recgen::SizedNewerFile(o)).bytes.size() - overhead;
  o.records = int((bytes - overhead) / record) + 1;
  for (int k = 0; k < count; ++k) {
    if (k == 0 || (perRecording > 0 && k % perRecording == 0)) {
      o.guid.data1 = uint32_t(perRecording > 0 ? k / perRecording + 1 : 1);
      o.startDataNo = 1;
      o.memStartDataNo = 1;
    }
    char name[32];
    snprintf(name, sizeof name, "R%06d.DAE", k);
    const std::vector<uint8_t> file = recgen::WriteNewerFile(recgen::SizedNewerFile(o)).bytes;
    std::ofstream out(vt::JoinPath(folder, name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    if (!out) return false;
    o.startDataNo += o.records;
    o.startSeconds += o.records;
  }
  return true;
}

std::vector<std::string> FilesOf(const std::string& folder) {
  std::vector<vt::FolderEntry> entries;
  vt::ListFolder(folder, entries);
  std::vector<std::string> files;
  for (const auto& e : entries) files.push_back(vt::JoinPath(folder, e.name));
  return files;
}

// Imports one file as the import worker does: into the open import group (one begun when none
// is), the group ending when it is due. False when the file or the group's commit failed.
bool ImportGrouped(CVTDataStorage& storage, const std::string& file, std::string& copy) {
  if (!storage.IsImportGroupOpen() && storage.BeginImportGroup() != STORE_OK) return false;
  if (int rc = storage.ImportFile(file, &copy); rc != STORE_OK) {
    fprintf(stderr, "import_bench: %s: result %d\n", file.c_str(), rc);
    return false;
  }
  if (storage.IsImportGroupDue() && storage.EndImportGroup() != STORE_OK) {
    fprintf(stderr, "import_bench: the commit of a group failed\n");
    return false;
  }
  return true;
}

// The processor time of clock (CLOCK_THREAD_CPUTIME_ID: the calling thread's; CLOCK_PROCESS_CPUTIME_ID:
// every thread's of this process), in seconds.
double ProcessorSeconds(clockid_t clock = CLOCK_THREAD_CPUTIME_ID) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The processor time (user and system) of the finished children this process waited for, with
// the children they waited for, in seconds.
double ChildrenCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// The part of the importing thread's processor time spent in the program itself, outside the kernel: what the
// import's own code and the engine cost, which the disk's load (the kernel's writes, file creations) does not
// move.
double ThreadUserSeconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) * 1e-6;
}

// Imports every file into a new storage at storageFolder, in groups as the worker does; returns
// the time (the last group's commit included) or -1; cpu receives the thread's processor time,
// processCpu the process's (the import's copy writer's thread with it; nothing else runs then).
double ImportAll(const std::vector<std::string>& files, const std::string& storageFolder, double& cpu,
                 double& user, double& processCpu) {
  CVTDataStorage storage;
  if (storage.Create(storageFolder, "Bench") != STORE_OK || storage.Open() != STORE_OK) return -1;
  auto start = std::chrono::steady_clock::now();
  const double cpuStart = ProcessorSeconds();
  const double userStart = ThreadUserSeconds();
  const double processStart = ProcessorSeconds(CLOCK_PROCESS_CPUTIME_ID);
  for (const std::string& file : files) {
    std::string copy;
    if (!ImportGrouped(storage, file, copy)) return -1;
  }
  if (storage.EndImportGroup() != STORE_OK) return -1;
  double t = vt::bench::SecondsSince(start);
  cpu = ProcessorSeconds() - cpuStart;
  user = ThreadUserSeconds() - userStart;
  processCpu = ProcessorSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;
  storage.Close();
  return t;
}

// cp of the folder to a new destination plus one read of every file; returns the time or -1.
double CopyAndRead(const std::string& source, const std::string& destination) {
  const std::string cp = "cp -r '" + source + "' '" + destination + "'";
  const std::string cat = "cat '" + source + "'/* > /dev/null";
  auto start = std::chrono::steady_clock::now();
  if (system(cp.c_str()) != 0 || system(cat.c_str()) != 0) return -1;
  return vt::bench::SecondsSince(start);
}

// The counts of a stretch of the run: after - before.
vt::bench::SystemCallCounts CallsSince(const vt::bench::SystemCallCounts& before) {
  const vt::bench::SystemCallCounts now = vt::bench::CurrentSystemCallCounts();
  vt::bench::SystemCallCounts d;
  d.flushes = now.flushes - before.flushes;
  d.fileSystemFlushes = now.fileSystemFlushes - before.fileSystemFlushes;
  d.renames = now.renames - before.renames;
  d.unlinks = now.unlinks - before.unlinks;
  d.opens = now.opens - before.opens;
  d.reads = now.reads - before.reads;
  d.writes = now.writes - before.writes;
  d.bytesRead = now.bytesRead - before.bytesRead;
  d.bytesWritten = now.bytesWritten - before.bytesWritten;
  return d;
}

// Prints the calls of a run per file by kind; returns the calls per file (every kind but bytes).
double ReportCallsPerFile(const char* label, const vt::bench::SystemCallCounts& c, int files) {
  const double n = files > 0 ? double(files) : 1;
  const double total =
      double(c.flushes + c.fileSystemFlushes + c.renames + c.unlinks + c.opens + c.reads + c.writes) / n;
  printf(
      "  %s, calls per file: %.2f (flushes %.3f, file system flushes %.3f, renames %.2f, deletions %.2f, "
      "opens %.2f, reads %.2f, writes %.2f; KB read %.1f, KB written %.1f)\n",
      label, total, double(c.flushes) / n, double(c.fileSystemFlushes) / n, double(c.renames) / n,
      double(c.unlinks) / n, double(c.opens) / n, double(c.reads) / n, double(c.writes) / n,
      double(c.bytesRead) / n / 1024, double(c.bytesWritten) / n / 1024);
  return total;
}

// The least work a durable import must do, written out with the program's grouping (kGroupFiles
// files or kGroupBytes bytes a group) into its own folder: each source read once, whole, and
// written under a temporary name; at a group's end one flush of the file system, the renames to
// the stored names (in the folder the program stores such a file in), one flush of their folder,
// and one SQLite transaction of the group's rows with journal TRUNCATE and synchronous FULL, in a
// database of the program's own schema (every table, key and index of it, applied as the storage's
// creation applies it), through the engine's plain file format and its own unix VFS (the
// program's header exchange left out: a few bytes of page 1 a read or write).
// The rows are exactly those such a file must give the index, and nothing more: its file row, its
// 20 channels' tag rows, its display group and the group's 16 places; for the first file of a
// recording its batch's row, for a later one the one update of that row that the file's joining
// makes (the batch's end and latest file); for the first file of all, the instrument's row. A
// file's tags and places go in one statement each. Nothing is read from the index and nothing
// is checked: the values are those the program writes for these files (the batch and file ids
// known beforehand), taken as they are.
class LeastDurableImport {
 public:
  explicit LeastDurableImport(std::string folder)
      : folder_(std::move(folder)), stored_(folder_ + "/" + kStoredFolder) {}
  ~LeastDurableImport() {
    for (sqlite3_stmt* s : {file_, tags_, group_, places_, batch_, joined_, instrument_}) sqlite3_finalize(s);
    sqlite3_close(db_);
  }

  // Makes the folder and the database (not timed); false when it cannot. With create false, opens
  // the database made before (a process of its own that imports into it).
  bool Prepare(bool create = true) {
    if (!vt::CreateFolders(stored_)) return false;
    if (sqlite3_open_v2((folder_ + "/index.db").c_str(), &db_,
                        create ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READWRITE,
                        "unix") != SQLITE_OK)
      return false;
    if (sqlite3_exec(db_, "PRAGMA journal_mode = TRUNCATE; PRAGMA synchronous = FULL;", nullptr, nullptr,
                     nullptr) != SQLITE_OK ||
        (create &&
         sqlite3_exec(db_, std::string(IndexSchemaText()).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK))
      return false;
    std::string tags = "INSERT INTO tag VALUES", places = "INSERT INTO display_channel VALUES";
    for (int c = 0; c < kChannels; ++c) tags += c ? ",(?,?,?,?,?,?,?)" : "(?,?,?,?,?,?,?)";
    for (int c = 0; c < kPlaces; ++c) places += c ? ",(?,?,?)" : "(?,?,?)";
    return Prepared("INSERT INTO file VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);", file_) &&
           Prepared((tags + ";").c_str(), tags_) &&
           Prepared("INSERT INTO display_group VALUES(?,?,?);", group_) &&
           Prepared((places + ";").c_str(), places_) &&
           Prepared("INSERT INTO continuous_data_info VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);", batch_) &&
           Prepared(
               "UPDATE continuous_data_info SET stop_time = ?, latest_file_id = ? WHERE cont_data_id = ?;",
               joined_) &&
           Prepared("INSERT INTO instrument VALUES(?,?,?,?);", instrument_);
  }

  // Imports every file; false when a call failed.
  bool Run(const std::vector<std::string>& files) {
    for (std::size_t k = 0; k < files.size(); ++k) {
      const std::string temp = folder_ + "/.copy-" + std::to_string(group_files_.size());
      if (!ReadAndStage(files[k], temp)) return false;
      const std::string name(vt::FileNamePart(files[k]));
      group_files_.push_back({temp, stored_ + "/" + name, kStoredFolder + std::string("/") + name, int(k)});
      if (group_files_.size() >= kGroupFiles || group_bytes_ >= kGroupBytes) {
        if (!EndGroup()) return false;
      }
    }
    return EndGroup();
  }

 private:
  // Where the program stores these files: below the serial number, the year and the month.
  static constexpr const char* kStoredFolder = "FILES/S5T812345/2023/11";
  // The places of a file's display group: its first 16 channels.
  static constexpr int kPlaces = std::min(kChannels, 16);
  static constexpr const char* kSerial = "S5T812345";

  struct Staged {
    std::string temp, name, relative;
    int index;
  };

  bool Prepared(const char* sql, sqlite3_stmt*& statement) {
    return sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) == SQLITE_OK;
  }

  bool ReadAndStage(const std::string& source, const std::string& temp) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (in < 0 || ::fstat(in, &st) != 0) return false;
    bytes_.resize(std::size_t(st.st_size));
    std::size_t done = 0;
    while (done < bytes_.size()) {
      const ssize_t n = ::read(in, bytes_.data() + done, bytes_.size() - done);
      if (n <= 0) break;
      done += std::size_t(n);
    }
    ::close(in);
    if (done != bytes_.size()) return false;
    const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
    if (out < 0) return false;
    for (std::size_t at = 0; at < done;) {
      const ssize_t n = ::write(out, bytes_.data() + at, done - at);
      if (n <= 0) {
        ::close(out);
        return false;
      }
      at += std::size_t(n);
    }
    group_bytes_ += done;
    return ::close(out) == 0;
  }

  bool Step(sqlite3_stmt* s) {
    const bool ok = sqlite3_step(s) == SQLITE_DONE;
    sqlite3_reset(s);
    return ok;
  }

  bool WriteRows(const Staged& f) {
    // The ids the engine gives (file ids from 1, a batch of kFilesPerRecording files each), known.
    const int64_t fileId = int64_t(f.index) + 1;
    const int64_t batchId = f.index / kFilesPerRecording + 1;
    // A file of 357 records a second apart, from the first one's time on, in 100 ns ticks.
    constexpr int64_t kRecords = 357, kTick = 10000000, kFirst = 133444736000000000;
    const int64_t start = kFirst + f.index * kRecords * kTick, end = start + (kRecords - 1) * kTick;
    const std::string name = f.relative.substr(f.relative.rfind('/') + 1);
    int i = 1;
    sqlite3_bind_text(file_, i++, kSerial, -1, SQLITE_STATIC);
    sqlite3_bind_int64(file_, i++, batchId);
    sqlite3_bind_null(file_, i++);
    sqlite3_bind_text(file_, i++, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(file_, i++, f.relative.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(file_, i++, "Sized", -1, SQLITE_STATIC);
    sqlite3_bind_int(file_, i++, 0);  // no power failure
    sqlite3_bind_int(file_, i++, 2);  // started and stopped as a recorder mostly does
    sqlite3_bind_int(file_, i++, 2);
    sqlite3_bind_int64(file_, i++, start);
    sqlite3_bind_int64(file_, i++, end);
    sqlite3_bind_int64(file_, i++, kFirst);
    sqlite3_bind_int64(file_, i++, (f.index % kFilesPerRecording) * kRecords + 1);
    sqlite3_bind_int64(file_, i++, (f.index % kFilesPerRecording + 1) * kRecords);
    sqlite3_bind_int64(file_, i++, 1);
    sqlite3_bind_int64(file_, i++, 1);
    sqlite3_bind_int(file_, i++, 0);  // no time changes
    if (!Step(file_)) return false;
    if (f.index == 0) {
      sqlite3_bind_text(instrument_, 1, kSerial, -1, SQLITE_STATIC);
      sqlite3_bind_text(instrument_, 2, "QR4100", -1, SQLITE_STATIC);
      sqlite3_bind_text(instrument_, 3, "", -1, SQLITE_STATIC);
      sqlite3_bind_text(instrument_, 4, "S5T812345_QR4100", -1, SQLITE_STATIC);
      if (!Step(instrument_)) return false;
    }
    if (f.index % kFilesPerRecording == 0) {
      // A recording's batch, named by its recording's GUID.
      char guid[40];
      snprintf(guid, sizeof guid, "%08llX-9ABC-DEF0-0102-030405060708", (long long)batchId);
      i = 1;
      sqlite3_bind_int64(batch_, i++, batchId);
      sqlite3_bind_text(batch_, i++, guid, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(batch_, i++, kSerial, -1, SQLITE_STATIC);
      sqlite3_bind_int64(batch_, i++, start);
      sqlite3_bind_int64(batch_, i++, end);
      sqlite3_bind_text(batch_, i++, "", -1, SQLITE_STATIC);
      sqlite3_bind_text(batch_, i++, "", -1, SQLITE_STATIC);
      for (int c = 0; c < 3; ++c) sqlite3_bind_int(batch_, i++, 0);  // kind, power failure, time changes
      sqlite3_bind_text(batch_, i++, "", -1, SQLITE_STATIC);
      sqlite3_bind_text(batch_, i++, "", -1, SQLITE_STATIC);
      sqlite3_bind_int(batch_, i++, 0);
      sqlite3_bind_int64(batch_, i++, fileId);
      sqlite3_bind_text(batch_, i++, guid, -1, SQLITE_TRANSIENT);
      if (!Step(batch_)) return false;
    } else {
      sqlite3_bind_int64(joined_, 1, end);
      sqlite3_bind_int64(joined_, 2, fileId);
      sqlite3_bind_int64(joined_, 3, batchId);
      if (!Step(joined_)) return false;
    }
    static const std::vector<std::string> tagNames = [] {
      std::vector<std::string> names;
      for (int c = 0; c < kChannels; ++c) names.push_back("TAG" + std::to_string(c + 1));
      return names;
    }();
    static const std::vector<std::string> channelNames = [] {
      std::vector<std::string> names;
      char text[8];
      for (int c = 0; c < kChannels; ++c) {
        snprintf(text, sizeof text, "CH%03d", c + 1);
        names.push_back(text);
      }
      return names;
    }();
    i = 1;
    for (int c = 0; c < kChannels; ++c) {
      sqlite3_bind_int64(tags_, i++, fileId);
      sqlite3_bind_int(tags_, i++, c + 1);
      sqlite3_bind_text(tags_, i++, channelNames[c].c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_int(tags_, i++, 1000);
      sqlite3_bind_text(tags_, i++, "", -1, SQLITE_STATIC);
      sqlite3_bind_text(tags_, i++, tagNames[c].c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(tags_, i++, "V", -1, SQLITE_STATIC);
    }
    if (!Step(tags_)) return false;
    sqlite3_bind_int64(group_, 1, fileId);
    sqlite3_bind_int(group_, 2, 1);
    sqlite3_bind_text(group_, 3, "Group 1", -1, SQLITE_STATIC);
    if (!Step(group_)) return false;
    i = 1;
    for (int place = 0; place < kPlaces; ++place) {
      sqlite3_bind_int64(places_, i++, fileId);
      sqlite3_bind_int(places_, i++, 1);
      sqlite3_bind_int(places_, i++, place + 1);
    }
    return Step(places_);
  }

  bool EndGroup() {
    if (group_files_.empty()) return true;
    const int folder = ::open(stored_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool ok = folder >= 0 && ::syncfs(folder) == 0;
    for (const Staged& f : group_files_) ok = ok && ::rename(f.temp.c_str(), f.name.c_str()) == 0;
    ok = ok && ::fsync(folder) == 0;
    if (folder >= 0) ::close(folder);
    ok = ok && sqlite3_exec(db_, "BEGIN;", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (const Staged& f : group_files_) ok = ok && WriteRows(f);
    ok = ok && sqlite3_exec(db_, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
    group_files_.clear();
    group_bytes_ = 0;
    return ok;
  }

  std::string folder_, stored_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt *file_ = nullptr, *tags_ = nullptr, *group_ = nullptr, *places_ = nullptr, *batch_ = nullptr,
               *joined_ = nullptr, *instrument_ = nullptr;
  std::vector<Staged> group_files_;
  uint64_t group_bytes_ = 0;
  std::vector<char> bytes_;
};

// The reference's time for files into a new folder, or -1; calls receives its system calls, cpu
// its processor time.
double ReferenceImport(const std::vector<std::string>& files, const std::string& folder,
                       vt::bench::SystemCallCounts& calls, double& cpu, double& user) {
  LeastDurableImport reference(folder);
  if (!reference.Prepare()) return -1;
  const vt::bench::SystemCallCounts before = vt::bench::CurrentSystemCallCounts();
  auto start = std::chrono::steady_clock::now();
  const double cpuStart = ProcessorSeconds();
  const double userStart = ThreadUserSeconds();
  if (!reference.Run(files)) {
    fprintf(stderr, "import_bench: the reference import failed: %s\n", strerror(errno));
    return -1;
  }
  const double t = vt::bench::SecondsSince(start);
  cpu = ProcessorSeconds() - cpuStart;
  user = ThreadUserSeconds() - userStart;
  calls = CallsSince(before);
  return t;
}

// The processor time of the worker's thread over its run, read by its completion callback (the
// last thing the run does on that thread).
void ReadWorkerCpu(void* cpu) { *static_cast<double*>(cpu) = ProcessorSeconds(); }

// One automatic run of the import worker over source into a new storage; the time or -1, and in
// cpu the processor time of the worker's thread.
double WorkerRun(const std::string& source, const std::string& storageFolder, const std::string& base,
                 int expected, double& cpu) {
  {
    CVTDataStorage created;
    if (created.Create(storageFolder, "WorkerBench") != STORE_OK) return -1;
  }
  CVTDataStorage storage;
  if (storage.SetPaths(storageFolder) != STORE_OK) return -1;
  vt::SAutoImportFolder table[AUTO_IMPORT_FOLDER_COUNT];
  table[0] = {true, false, source, vt::AUTO_IMPORT_CONVERT_NONE};
  CVTImportManager worker;
  worker.SetStorage(&storage);
  worker.SetBasePath(base);
  worker.SetFolderTable(table);
  worker.SetMode(IMPORT_MODE_AUTOMATIC);
  worker.SetCallback(&ReadWorkerCpu, &cpu);
  auto start = std::chrono::steady_clock::now();
  // Waited for as the program waits, told by the run's end, not looked at over and over.
  if (!worker.RunToEnd()) return -1;
  double t = vt::bench::SecondsSince(start);
  if (worker.GetAddedCount() != expected) {
    fprintf(stderr, "import_bench: the worker added %d of %d files (failed %d, last result %d)\n",
            worker.GetAddedCount(), expected, worker.GetFailedCount(), worker.GetLastResult());
    return -1;
  }
  return t;
}

// cp plus one read plus one flush of the copy's file system; the time or -1.
double CopyReadAndSync(const std::string& source, const std::string& destination) {
  const std::string sync = "sync -f '" + destination + "'";
  auto start = std::chrono::steady_clock::now();
  if (CopyAndRead(source, destination) < 0 || system(sync.c_str()) != 0) return -1;
  return vt::bench::SecondsSince(start);
}

// Runs program with args and VANTREL_ROOT=root, its output thrown away, and waits for it: true when
// it exited with 0. Started directly, not through a shell, so that its time is the command's own.
bool RunVtstore(const std::string& program, const std::vector<std::string>& args, const std::string& root) {
  std::vector<std::string> environment{"VANTREL_ROOT=" + root};
  for (char** e = ::environ; *e; ++e)
    if (std::strncmp(*e, "VANTREL_ROOT=", 13) != 0) environment.push_back(*e);
  std::vector<char*> envp, argv{const_cast<char*>(program.c_str())};
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// `vtstore import-folder --mode manual` over source, a process of its own, into a new storage of
// a data root of its own; the time of that command or -1. The program is the build's vtstore, or
// the one VT_BENCH_VTSTORE names (another build's, to compare). cpu: the processor time of the
// command's process.
double VtstoreRun(const std::string& source, const std::string& root, double& cpu) {
  const char* named = getenv("VT_BENCH_VTSTORE");
  const std::string program = named && *named ? named : VT_VTSTORE_PROGRAM;
  if (!RunVtstore(program, {"create", "Bench"}, root)) return -1;
  const double cpuBefore = ChildrenCpuSeconds();
  auto start = std::chrono::steady_clock::now();
  if (!RunVtstore(program, {"import-folder", "Bench", source, "--mode", "manual"}, root)) return -1;
  const double t = vt::bench::SecondsSince(start);
  cpu = ChildrenCpuSeconds() - cpuBefore;
  return t;
}

// The reference as a process of its own, as vtstore is one: this executable started with
// --reference-process over source into the reference's database made before (as vtstore's storage
// is made before its timed run); the time from its start to its exit, or -1. With no files it
// times the least such a process does before its first file: its start, the folder's list, the
// database's open and its statements made.
double ReferenceProcessRun(const std::string& source, const std::string& folder) {
  {
    LeastDurableImport created(folder);
    if (!created.Prepare()) return -1;
  }
  auto start = std::chrono::steady_clock::now();
  if (!RunVtstore("/proc/self/exe", {"--reference-process", source, folder}, folder)) return -1;
  return vt::bench::SecondsSince(start);
}

// Every system call of each side over the files, strace's count (StraceTally.h), each in a run of
// its own after the timed ones: the reference's, the import's, the worker's and vtstore's (its
// process's start, the data root's and the storage's open and its exit included). Printed per file.
void TallyEveryCall(const char* label, const std::string& work, const std::string& source,
                    const std::vector<std::string>& files, std::vector<std::string>& trees) {
  if (vt::bench::StraceTally::Program().empty()) {
    printf("%s: strace is not on the PATH: every system call is not counted\n", label);
    return;
  }
  const int count = int(files.size());
  const std::string tag = std::string(label) + "-tally";
  const std::string summary = vt::JoinPath(work, tag + ".strace");
  const std::string reference = vt::JoinPath(work, tag + "-reference");
  const std::string storage = vt::JoinPath(work, tag + "-storage");
  const std::string workerStorage = vt::JoinPath(work, tag + "-worker-storage");
  const std::string root = vt::JoinPath(work, tag + "-vtstore-root");
  trees.insert(trees.end(), {reference, storage, workerStorage, root});
  double cpu = 0, user = 0, processCpu = 0;
  {
    LeastDurableImport side(reference);
    vt::bench::StraceTally tally;
    if (side.Prepare() && tally.Attach(summary)) {
      const bool ran = side.Run(files);
      if (tally.Detach() && ran) vt::bench::PrintTallyPerFile("reference", tally, count);
    }
  }
  {
    vt::bench::StraceTally tally;
    if (tally.Attach(summary)) {
      const bool ran = ImportAll(files, storage, cpu, user, processCpu) >= 0;
      if (tally.Detach() && ran) vt::bench::PrintTallyPerFile("import", tally, count);
    }
  }
  {
    vt::bench::StraceTally tally;
    if (tally.Attach(summary)) {
      const bool ran = WorkerRun(source, workerStorage, vt::JoinPath(work, "worker-root"), count, cpu) >= 0;
      if (tally.Detach() && ran) vt::bench::PrintTallyPerFile("worker", tally, count);
    }
  }
  const char* named = getenv("VT_BENCH_VTSTORE");
  const std::string program = named && *named ? named : VT_VTSTORE_PROGRAM;
  vt::bench::StraceTally tally;
  if (RunVtstore(program, {"create", "Bench"}, root) &&
      tally.Run(summary, program, {"import-folder", "Bench", source, "--mode", "manual"},
                {"VANTREL_ROOT=" + root}))
    vt::bench::PrintTallyPerFile("vtstore import-folder", tally, count);
  vt::DeleteFile(summary);
}

// The engine's statements of each side over the files (SqlStatementTally.h), each in a run of its
// own after the timed ones: the reference's, the import's and the worker's (vtstore runs the
// worker's code in a process of its own). Printed per file: what each writes and reads.
void TallyStatements(const char* label, const std::string& work, const std::string& source,
                     const std::vector<std::string>& files, std::vector<std::string>& trees) {
  const int count = int(files.size());
  const std::string tag = std::string(label) + "-statements";
  const std::string reference = vt::JoinPath(work, tag + "-reference");
  const std::string storage = vt::JoinPath(work, tag + "-storage");
  const std::string workerStorage = vt::JoinPath(work, tag + "-worker-storage");
  trees.insert(trees.end(), {reference, storage, workerStorage});
  {
    LeastDurableImport side(reference);
    if (side.Prepare()) {
      vt::bench::SqlStatementTally tally;
      if (side.Run(files)) vt::bench::PrintStatementsPerFile("reference", tally.Stop(), count);
    }
  }
  {
    // The storage is made and opened before the tally, as before the import's clock.
    CVTDataStorage made;
    if (made.Create(storage, "Bench") == STORE_OK && made.Open() == STORE_OK) {
      vt::bench::SqlStatementTally tally;
      bool ran = true;
      for (const std::string& file : files) {
        std::string copy;
        if (!(ran = ImportGrouped(made, file, copy))) break;
      }
      ran = ran && made.EndImportGroup() == STORE_OK;
      if (ran) vt::bench::PrintStatementsPerFile("import", tally.Stop(), count);
    }
  }
  {
    double cpu = 0;
    vt::bench::SqlStatementTally tally;
    const bool ran = WorkerRun(source, workerStorage, vt::JoinPath(work, "worker-root"), count, cpu) >= 0;
    if (ran)
      vt::bench::PrintStatementsPerFile("worker (its session's storage open with it)", tally.Stop(), count);
  }
}

// What one set of files measured: the best time of each side, and the calls per file.
struct Measured {
  double import = 1e30, reference = 1e30, synced = 1e30, worker = 1e30, vtstore = 1e30;
  // The reference run as a process of its own (vtstore's line), and such a process with no file.
  double referenceProcess = 1e30, referenceProcessEmpty = 1e30;
  // The importing thread's processor time, the least of the runs: it moves much less with the
  // disk's and the machine's load than the elapsed time.
  double importCpu = 1e30, referenceCpu = 1e30;
  // The import's process: its copy writer's thread as well (the reference has one thread).
  double importProcessCpu = 1e30;
  // The same for the worker's thread and for vtstore's process (start, storage open and exit in it).
  double workerCpu = 1e30, vtstoreCpu = 1e30;
  double importUser = 1e30, referenceUser = 1e30;  // the part of it outside the kernel
  double importCalls = -1, referenceCalls = -1, workerCalls = -1;
  bool ok = false;
};

// Every side over the files of source, in turn, kRuns times. withWorkers: also the worker's
// automatic run and vtstore's manual run (the small files).
Measured Measure(const char* label, const std::string& work, const std::string& source, int count,
                 std::size_t bytes, bool withWorkers) {
  Measured m;
  if (!Generate(source, count, bytes)) {
    fprintf(stderr, "import_bench: cannot write the %s files\n", label);
    return m;
  }
  const std::vector<std::string> files = FilesOf(source);
  uint64_t total = 0;
  for (const std::string& f : files) {
    uint64_t size = 0;
    vt::GetFileSize(f, size);
    total += size;
  }
  const std::string warm = "cat '" + source + "'/* > /dev/null";
  if (system(warm.c_str()) != 0) return m;
  // The worker leaves a file written in the last two seconds for a later run (it may still be
  // being written): the sources must be older than that.
  if (withWorkers) std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  vt::bench::SystemCallCounts importCalls, referenceCalls, workerCalls;
  // Every side's tree stays until all have run: a file system without a journal skips, for a
  // while, the inodes of files just deleted when it makes new ones, so a side that follows the
  // removal of another's 2,000 files pays for creating its own what the first side of the first
  // run never does.
  struct Trees {
    std::vector<std::string> made;
    ~Trees() {
      for (const std::string& tree : made) vt::RemoveTree(tree);
    }
  } trees;
  for (int run = 0; run < kRuns; ++run) {
    const std::string tag = std::string(label) + "-" + std::to_string(run);
    const std::string reference = vt::JoinPath(work, tag + "-reference");
    const std::string storage = vt::JoinPath(work, tag + "-storage");
    const std::string copy = vt::JoinPath(work, tag + "-copy");
    const std::string workerStorage = vt::JoinPath(work, tag + "-worker-storage");
    const std::string root = vt::JoinPath(work, tag + "-vtstore-root");
    trees.made.insert(trees.made.end(), {reference, storage, copy, workerStorage, root});
    vt::bench::SystemCallCounts calls;
    double referenceCpu = 0, importCpu = 0, referenceUser = 0, importUser = 0, importProcessCpu = 0;
    const double r = ReferenceImport(files, reference, calls, referenceCpu, referenceUser);
    if (r >= 0 && r < m.reference) referenceCalls = calls;
    const vt::bench::SystemCallCounts before = vt::bench::CurrentSystemCallCounts();
    const double i = ImportAll(files, storage, importCpu, importUser, importProcessCpu);
    calls = CallsSince(before);
    if (i >= 0 && i < m.import) importCalls = calls;
    // The same files copied and made durable, for scale.
    const double c = CopyReadAndSync(source, copy);
    if (i < 0 || r < 0 || c < 0) return m;
    m.import = std::min(m.import, i);
    m.reference = std::min(m.reference, r);
    m.importCpu = std::min(m.importCpu, importCpu);
    m.importProcessCpu = std::min(m.importProcessCpu, importProcessCpu);
    m.referenceCpu = std::min(m.referenceCpu, referenceCpu);
    m.importUser = std::min(m.importUser, importUser);
    m.referenceUser = std::min(m.referenceUser, referenceUser);
    m.synced = std::min(m.synced, c);
    if (!withWorkers) continue;
    const vt::bench::SystemCallCounts workerBefore = vt::bench::CurrentSystemCallCounts();
    double workerCpu = 0, vtstoreCpu = 0;
    const double w = WorkerRun(source, workerStorage, vt::JoinPath(work, "worker-root"), count, workerCpu);
    calls = CallsSince(workerBefore);
    const double v = VtstoreRun(source, root, vtstoreCpu);
    const std::string processReference = vt::JoinPath(work, tag + "-process-reference");
    const std::string emptySource = vt::JoinPath(work, tag + "-empty-source");
    trees.made.insert(trees.made.end(), {processReference, emptySource});
    const double p = ReferenceProcessRun(source, processReference);
    const double e =
        vt::CreateFolders(emptySource)
            ? ReferenceProcessRun(emptySource, vt::JoinPath(work, tag + "-process-reference-empty"))
            : -1;
    trees.made.push_back(vt::JoinPath(work, tag + "-process-reference-empty"));
    if (w < 0 || v < 0 || p < 0 || e < 0) {
      fprintf(
          stderr,
          "import_bench: the worker (%.3f), vtstore (%.3f) or the reference's process (%.3f, %.3f) failed\n",
          w, v, p, e);
      return m;
    }
    m.referenceProcess = std::min(m.referenceProcess, p);
    m.referenceProcessEmpty = std::min(m.referenceProcessEmpty, e);
    if (w < m.worker) workerCalls = calls;
    m.worker = std::min(m.worker, w);
    m.vtstore = std::min(m.vtstore, v);
    m.workerCpu = std::min(m.workerCpu, workerCpu);
    m.vtstoreCpu = std::min(m.vtstoreCpu, vtstoreCpu);
  }
  printf("%s: %d files of %.1f KB, import %.3f s, reference %.3f s (%.2fx), cp + cat + sync %.3f s (%.2fx)\n",
         label, count, double(total) / double(count) / 1024, m.import, m.reference, m.import / m.reference,
         m.synced, m.import / m.synced);
  printf("%s: processor time of the importing thread, import %.3f s, reference %.3f s (%.2fx)\n", label,
         m.importCpu, m.referenceCpu, m.importCpu / m.referenceCpu);
  printf("%s: of which outside the kernel, import %.3f s, reference %.3f s (%.2fx)\n", label, m.importUser,
         m.referenceUser, m.importUser / m.referenceUser);
  printf(
      "%s: processor time of the import's process (its copy writer with it) %.3f s (%.2fx the reference)\n",
      label, m.importProcessCpu, m.importProcessCpu / m.referenceCpu);
  m.importCalls = ReportCallsPerFile("import", importCalls, count);
  m.referenceCalls = ReportCallsPerFile("reference", referenceCalls, count);
  if (withWorkers) {
    printf(
        "%s: worker's automatic run %.3f s (%.2fx the reference), vtstore import-folder --mode manual "
        "%.3f s (%.2fx)\n",
        label, m.worker, m.worker / m.reference, m.vtstore, m.vtstore / m.reference);
    printf(
        "%s: the reference as a process of its own %.3f s, with no file %.3f s (its start and open); vtstore "
        "%.2fx the reference with that start (%.3f s), %.2fx the reference as a process\n",
        label, m.referenceProcess, m.referenceProcessEmpty,
        m.vtstore / (m.reference + m.referenceProcessEmpty), m.reference + m.referenceProcessEmpty,
        m.vtstore / m.referenceProcess);
    printf(
        "%s: processor time, worker's thread %.3f s (%.2fx the import's), vtstore's process %.3f s (%.2fx)\n",
        label, m.workerCpu, m.workerCpu / m.importCpu, m.vtstoreCpu, m.vtstoreCpu / m.importCpu);
    m.workerCalls = ReportCallsPerFile("worker", workerCalls, count);
    TallyEveryCall(label, work, source, files, trees.made);
    TallyStatements(label, work, source, files, trees.made);
  }
  m.ok = true;
  return m;
}

// The mean time per item of each tenth of a series of per-item times.
std::vector<double> Tenths(const std::vector<double>& seconds) {
  std::vector<double> tenths;
  const std::size_t n = seconds.size();
  for (std::size_t t = 0; t < 10 && n >= 10; ++t) {
    const std::size_t from = n * t / 10, to = n * (t + 1) / 10;
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += seconds[i];
    tenths.push_back(sum / double(to - from));
  }
  return tenths;
}

// Prints the tenths of a series in microseconds per item; returns last / first, or -1.
double ReportTenths(const char* label, const std::vector<double>& seconds) {
  const std::vector<double> tenths = Tenths(seconds);
  if (tenths.size() != 10 || tenths.front() <= 0) return -1;
  double total = 0;
  for (double s : seconds) total += s;
  printf("%s: %zu items, %.3f s; us per item by tenths:", label, seconds.size(), total);
  for (double t : tenths) printf(" %.0f", t * 1e6);
  printf("\n");
  return tenths.back() / tenths.front();
}

// What one item cost beside its time: the system calls it made and the times its thread waited
// (voluntary context switches: a flush, a read from disk, a lock), none of which depends on the
// machine's load.
struct ItemCounts {
  vt::bench::SystemCallCounts calls;
  uint64_t waits = 0;
};

// The voluntary context switches of the calling thread so far.
uint64_t ThreadWaits() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return uint64_t(usage.ru_nvcsw);
}

// The times between successive calls of Mark, one per item: elapsed, and the processor time of
// the thread that marks (less moved by other work on the machine; not the disk's waits), and the
// item's counts.
class ItemClock {
 public:
  void Start() {
    last_ = std::chrono::steady_clock::now();
    lastCpu_ = ProcessorSeconds();
    lastCalls_ = vt::bench::CurrentSystemCallCounts();
    lastWaits_ = ThreadWaits();
  }
  void Mark() {
    const auto now = std::chrono::steady_clock::now();
    const double cpu = ProcessorSeconds();
    const vt::bench::SystemCallCounts calls = vt::bench::CurrentSystemCallCounts();
    const uint64_t waits = ThreadWaits();
    seconds_.push_back(std::chrono::duration<double>(now - last_).count());
    cpuSeconds_.push_back(cpu - lastCpu_);
    ItemCounts item;
    item.calls.flushes = calls.flushes - lastCalls_.flushes;
    item.calls.fileSystemFlushes = calls.fileSystemFlushes - lastCalls_.fileSystemFlushes;
    item.calls.renames = calls.renames - lastCalls_.renames;
    item.calls.unlinks = calls.unlinks - lastCalls_.unlinks;
    item.calls.opens = calls.opens - lastCalls_.opens;
    item.calls.reads = calls.reads - lastCalls_.reads;
    item.calls.writes = calls.writes - lastCalls_.writes;
    item.calls.bytesRead = calls.bytesRead - lastCalls_.bytesRead;
    item.calls.bytesWritten = calls.bytesWritten - lastCalls_.bytesWritten;
    item.waits = waits - lastWaits_;
    counts_.push_back(item);
    last_ = now;
    lastCpu_ = cpu;
    lastCalls_ = calls;
    lastWaits_ = waits;
  }
  const std::vector<double>& Seconds() const { return seconds_; }
  const std::vector<double>& CpuSeconds() const { return cpuSeconds_; }
  const std::vector<ItemCounts>& Counts() const { return counts_; }

 private:
  std::chrono::steady_clock::time_point last_;
  double lastCpu_ = 0;
  vt::bench::SystemCallCounts lastCalls_;
  uint64_t lastWaits_ = 0;
  std::vector<double> seconds_, cpuSeconds_;
  std::vector<ItemCounts> counts_;
};

// Prints, by tenths, the mean counts per item of each kind; returns the system calls per item of
// the last tenth over the first (flushes, renames, deletions, opens, reads and writes), or -1.
double ReportCountTenths(const std::vector<ItemCounts>& items) {
  if (!vt::bench::SystemCallsCounted()) {
    printf("  (system calls not counted: the libraries did not call through the benchmark)\n");
    return -1;
  }
  struct Kind {
    const char* label;
    double (*of)(const ItemCounts&);
  };
  const Kind kinds[] = {
      {"flushes (fsync, fdatasync)", [](const ItemCounts& c) { return double(c.calls.flushes); }},
      {"file system flushes (syncfs)", [](const ItemCounts& c) { return double(c.calls.fileSystemFlushes); }},
      {"renames and links", [](const ItemCounts& c) { return double(c.calls.renames); }},
      {"deletions", [](const ItemCounts& c) { return double(c.calls.unlinks); }},
      {"opens", [](const ItemCounts& c) { return double(c.calls.opens); }},
      {"reads", [](const ItemCounts& c) { return double(c.calls.reads); }},
      {"writes", [](const ItemCounts& c) { return double(c.calls.writes); }},
      {"KB read", [](const ItemCounts& c) { return double(c.calls.bytesRead) / 1024; }},
      {"KB written", [](const ItemCounts& c) { return double(c.calls.bytesWritten) / 1024; }},
      {"waits (voluntary switches)", [](const ItemCounts& c) { return double(c.waits); }},
  };
  for (const Kind& kind : kinds) {
    std::vector<double> values;
    values.reserve(items.size());
    for (const ItemCounts& item : items) values.push_back(kind.of(item));
    printf("    %s per item by tenths:", kind.label);
    for (double t : Tenths(values)) printf(" %.2f", t);
    printf("\n");
  }
  std::vector<double> calls;
  calls.reserve(items.size());
  for (const ItemCounts& c : items)
    calls.push_back(double(c.calls.flushes + c.calls.fileSystemFlushes + c.calls.renames + c.calls.unlinks +
                           c.calls.opens + c.calls.reads + c.calls.writes));
  const std::vector<double> tenths = Tenths(calls);
  if (tenths.size() != 10 || tenths.front() <= 0) return -1;
  return tenths.back() / tenths.front();
}

// The figures of a series of items: elapsed and processor time and counts, one of each per item.
struct ItemSeries {
  std::vector<double> seconds, cpuSeconds;
  std::vector<ItemCounts> counts;
};

// Adds the last item of a series to the one before it (a mark that ends a step, not an item).
void FoldLast(ItemSeries& s) {
  if (s.seconds.size() < 2) return;
  s.seconds[s.seconds.size() - 2] += s.seconds.back();
  s.seconds.pop_back();
  s.cpuSeconds[s.cpuSeconds.size() - 2] += s.cpuSeconds.back();
  s.cpuSeconds.pop_back();
  ItemCounts& into = s.counts[s.counts.size() - 2];
  const ItemCounts& last = s.counts.back();
  into.calls.flushes += last.calls.flushes;
  into.calls.fileSystemFlushes += last.calls.fileSystemFlushes;
  into.calls.renames += last.calls.renames;
  into.calls.unlinks += last.calls.unlinks;
  into.calls.opens += last.calls.opens;
  into.calls.reads += last.calls.reads;
  into.calls.writes += last.calls.writes;
  into.calls.bytesRead += last.calls.bytesRead;
  into.calls.bytesWritten += last.calls.bytesWritten;
  into.waits += last.waits;
  s.counts.pop_back();
}

// The ratios (last tenth / first) of one series: elapsed time, processor time, system calls.
struct Flatness {
  double elapsed = -1, cpu = -1, calls = -1;
};

Flatness ReportSeries(const char* label, const ItemSeries& s) {
  Flatness f;
  f.elapsed = ReportTenths(label, s.seconds);
  f.cpu = ReportTenths("  processor time of the same", s.cpuSeconds);
  f.calls = ReportCountTenths(s.counts);
  return f;
}

// Imports every file into a new storage, timing each; copies receives the stored paths. The
// storage is left at storageFolder. False when an import fails.
bool ImportTimed(const std::vector<std::string>& files, const std::string& storageFolder, ItemSeries& series,
                 std::vector<std::string>* copies) {
  CVTDataStorage storage;
  if (storage.Create(storageFolder, "Bench") != STORE_OK || storage.Open() != STORE_OK) return false;
  ItemClock clock;
  clock.Start();
  for (const std::string& file : files) {
    std::string copy;
    if (!ImportGrouped(storage, file, copy)) return false;
    clock.Mark();
    if (copies) copies->push_back(copy);
  }
  // The last group's commit counts with the last file.
  if (storage.EndImportGroup() != STORE_OK) return false;
  clock.Mark();
  if (files.empty()) return false;
  series = {clock.Seconds(), clock.CpuSeconds(), clock.Counts()};
  FoldLast(series);
  storage.Close();
  return true;
}

struct Scaling {
  Flatness manyRecordings, oneRecording, rebuild, trash, trashGrouped;
};

// The scaling runs over count small files; false when one failed.
bool MeasureScaling(const std::string& work, int count, Scaling& out) {
  const std::string source = vt::JoinPath(work, "scale-src");
  const std::string storageFolder = vt::JoinPath(work, "scale-storage");
  for (int perRecording : {kFilesPerRecording, 0}) {
    vt::RemoveTree(source);
    if (!Generate(source, count, 20 * 1024, perRecording)) return false;
    const std::vector<std::string> files = FilesOf(source);
    const std::string warm = "cat '" + source + "'/* > /dev/null";
    if (system(warm.c_str()) != 0) return false;
    ItemSeries imported;
    std::vector<std::string> copies;
    if (!ImportTimed(files, storageFolder, imported, &copies)) return false;
    if (perRecording > 0) {
      out.manyRecordings = ReportSeries("import, runs of 10 files of one recording", imported);
      // The rebuild of that storage's index, timed per file it indexes.
      CVTDataStorage storage;
      if (storage.OpenAt(storageFolder) != STORE_OK) return false;
      ItemClock clock;
      storage.SetProgress([&](const char* step, const std::string&) {
        if (std::string(step) == "index") clock.Mark();
      });
      clock.Start();
      if (int rc = storage.RebuildIndex("Bench"); rc != STORE_OK) {
        fprintf(stderr, "import_bench: rebuild: result %d\n", rc);
        return false;
      }
      // Each mark ends the time of the file before it. The last file's time runs on to the
      // rebuild's end, which the rebuild pays once (its last commit, the new index put in place):
      // it is printed on its own, not lumped into the last tenth of the files as if each paid it.
      clock.Mark();
      if (clock.Seconds().size() < 3) return false;
      ItemSeries rebuilt{{clock.Seconds().begin() + 1, clock.Seconds().end() - 1},
                         {clock.CpuSeconds().begin() + 1, clock.CpuSeconds().end() - 1},
                         {clock.Counts().begin() + 1, clock.Counts().end() - 1}};
      out.rebuild = ReportSeries("rebuild of the index, every file but the last", rebuilt);
      printf(
          "rebuild of the index: the last file and the rebuild's end (last commit, index in place) %.1f ms, "
          "processor %.1f ms, %llu flushes\n",
          clock.Seconds().back() * 1e3, clock.CpuSeconds().back() * 1e3,
          (unsigned long long)clock.Counts().back().calls.flushes);
      storage.SetProgress(nullptr);
      // The move of every file to the deleted data, one at a time, in import order.
      if (storage.Open() != STORE_OK) return false;
      clock = ItemClock();
      clock.Start();
      for (const std::string& copy : copies) {
        if (int rc = storage.MoveFileToTrash(copy); rc != STORE_OK) {
          fprintf(stderr, "import_bench: trash %s: result %d\n", copy.c_str(), rc);
          return false;
        }
        clock.Mark();
      }
      out.trash =
          ReportSeries("move to the deleted data", {clock.Seconds(), clock.CpuSeconds(), clock.Counts()});
      storage.Close();
    } else {
      out.oneRecording = ReportSeries("import, all files of one recording", imported);
      // The move of every file of that storage to the deleted data in groups that share one
      // commit, as MoveFilesToTrash makes them: each file is told (and marked) when its group has
      // committed, so a group's time falls on its first file; the tenths hold many groups each.
      CVTDataStorage storage;
      if (storage.OpenAt(storageFolder) != STORE_OK) return false;
      ItemClock clock;
      clock.Start();
      bool moved = true;
      storage.MoveFilesToTrash(copies, [&](const std::string& copy, int rc) {
        if (rc != STORE_OK) {
          fprintf(stderr, "import_bench: trash %s: result %d\n", copy.c_str(), rc);
          moved = false;
        }
        clock.Mark();
      });
      if (!moved) return false;
      out.trashGrouped = ReportSeries("move to the deleted data in groups",
                                      {clock.Seconds(), clock.CpuSeconds(), clock.Counts()});
      storage.Close();
    }
    vt::RemoveTree(storageFolder);
    // The same files copied and read, for scale.
    const std::string copy = vt::JoinPath(work, "scale-copy");
    const double c = CopyAndRead(source, copy);
    vt::RemoveTree(copy);
    printf("  cp + cat of the same %d files: %.3f s, %.0f us a file\n", count, c, c / count * 1e6);
  }
  vt::RemoveTree(source);
  return true;
}

}  // namespace

// The run a profiler watches: count small files made in folder, imported once by the reference
// and once by the program, each a profile part of its own under callgrind ("the reference", "the
// import"; with --separate-threads=yes the copy writer's thread apart from the importing one).
int RunProfile(int count, const std::string& folder) {
  const std::string source = vt::JoinPath(folder, "src");
  if (!Generate(source, count, 20 * 1024)) return 1;
  const std::vector<std::string> files = FilesOf(source);
  LeastDurableImport reference(vt::JoinPath(folder, "reference"));
  if (!reference.Prepare()) return 1;
  CVTDataStorage storage;
  if (storage.Create(vt::JoinPath(folder, "storage"), "Bench") != STORE_OK || storage.Open() != STORE_OK)
    return 1;
  vt::bench::ProfileMark("before");
  if (!reference.Run(files)) return 1;
  vt::bench::ProfileMark("the reference");
  for (const std::string& file : files) {
    std::string copy;
    if (!ImportGrouped(storage, file, copy)) return 1;
  }
  if (storage.EndImportGroup() != STORE_OK) return 1;
  vt::bench::ProfileMark("the import");
  storage.Close();
  printf("import_bench: %d files imported by the reference and by the program\n", count);
  return 0;
}

int main(int argc, char** argv) {
  // The engine set up as the program sets it up: its first use is a storage's, never the
  // reference's plain database (settings of the engine hold only when made before its first use).
  vtstore::InstallDataFileVfs();
  if (argc == 4 && std::string(argv[1]) == "--profile") return RunProfile(std::atoi(argv[2]), argv[3]);
  if (argc == 4 && std::string(argv[1]) == "--reference-process") {
    LeastDurableImport reference(argv[3]);
    return reference.Prepare(false) && reference.Run(FilesOf(argv[2])) ? 0 : 1;
  }
  std::string work;
  if (argc > 1) {
    work = argv[1];
    vt::CreateFolders(work);
  } else {
    const char* tmp = getenv("TMPDIR");
    if (!vt::CreateUniqueFolder(tmp && *tmp ? tmp : "/tmp", "import-bench-", work)) {
      fprintf(stderr, "import_bench: cannot make a work folder\n");
      return 1;
    }
  }
  const char* scaleText = getenv("VT_BENCH_IMPORT_FILES");
  const bool scaling = !(scaleText && std::string(scaleText) == "0");
  const int scaleCount = SizeFromEnvironment("VT_BENCH_IMPORT_FILES", 20000);
  const int smallCount = SizeFromEnvironment("VT_BENCH_IMPORT_SMALL", 2000);
  const int largeCount = SizeFromEnvironment("VT_BENCH_IMPORT_LARGE", 200);
  Scaling scaled;
  const bool scaledOk = !scaling || MeasureScaling(work, scaleCount, scaled);
  const Measured small = Measure("small", work, vt::JoinPath(work, "small-src"), smallCount, 20 * 1024, true);
  const Measured large =
      Measure("large", work, vt::JoinPath(work, "large-src"), largeCount, 1024 * 1024, false);
  if (argc <= 1) vt::RemoveTree(work);
  vt::bench::Report report("import");
  const auto measured = [](const Flatness& f) { return f.elapsed >= 0 && f.cpu >= 0 && f.calls >= 0; };
  if (!scaledOk ||
      (scaling && (!measured(scaled.manyRecordings) || !measured(scaled.oneRecording) ||
                   !measured(scaled.rebuild) || !measured(scaled.trash) || !measured(scaled.trashGrouped))) ||
      !small.ok || !large.ok || small.importCalls < 0) {
    report.Failed("an import, a rebuild, a move or a copy failed, or the system calls were not counted");
    return report.ExitCode();
  }
  if (scaling) {
    const std::string n = std::to_string(scaleCount);
    // Elapsed time is what the user waits; on a loaded machine it wanders, so each series also
    // shows its processor time and its system calls per file, which a cost that grows moves as well.
    const auto flat = [&](const std::string& what, const Flatness& f) {
      report.AtMost(what + ", time per file, last tenth / first", f.elapsed, 1.2);
      report.Info(what + ", processor time per file, last tenth / first", f.cpu);
      report.AtMost(what + ", system calls per file, last tenth / first", f.calls, 1.2);
    };
    flat(n + " files of short recordings", scaled.manyRecordings);
    flat(n + " files of one recording", scaled.oneRecording);
    flat("rebuild of " + n + " files", scaled.rebuild);
    flat("move of " + n + " files to the deleted data", scaled.trash);
    flat("move of " + n + " files to the deleted data in groups", scaled.trashGrouped);
  }
  const std::string s = std::to_string(smallCount) + " small files";
  report.AtMost(s + ", import / least durable import", small.import / small.reference, 1.5);
  report.AtMost(s + ", worker's automatic run / least durable import", small.worker / small.reference, 1.5);
  // vtstore is a process of its own, and so is the least program that does its work: its line is
  // the reference in this process (timed in turn with the import, as steady as it) and the least
  // such a process does before its first file (its start, the database's open, its statements),
  // paid once a run as vtstore pays its own. The reference run whole as a process is printed.
  const double referenceAsProcess = small.reference + small.referenceProcessEmpty;
  report.AtMost(s + ", vtstore import-folder --mode manual / least durable import with a process's start",
                small.vtstore / referenceAsProcess, 1.5);
  report.Info(s + ", vtstore import-folder --mode manual / least durable import run as a process",
              small.vtstore / small.referenceProcess);
  report.Info(s + ", vtstore import-folder --mode manual / least durable import in this process",
              small.vtstore / small.reference);
  report.Info(s + ", import / least durable import, processor time", small.importCpu / small.referenceCpu);
  report.Info(s + ", import / (cp + cat + sync)", small.import / small.synced);
  report.AtMost(s + ", import: system calls per file", small.importCalls, 25, "calls");
  report.AtMost(s + ", worker: system calls per file", small.workerCalls, 25, "calls");
  report.Info(s + ", least durable import: system calls per file", small.referenceCalls, "calls");
  const std::string l = std::to_string(largeCount) + " large files";
  report.AtMost(l + ", import / least durable import", large.import / large.reference, 1.3);
  report.Info(l + ", import / (cp + cat + sync)", large.import / large.synced);
  report.Info(l + ", import: system calls per file", large.importCalls, "calls");
  return report.ExitCode();
}
