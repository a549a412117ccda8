// When a newer file's records and messages are checked: a reader opened for the import (the
// default) checks every record and every message at open; one opened for showing a stored file
// checks each at its first read of records or messages, once a process for one file (the verdict
// is kept by the file's identity), and answers for damage as the open did. A message that names
// no record of a file with a changed clock fails the open either way.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/base/ReadOnlyFile.h"
#include "platform/base/Text.h"
#include "recorder/CVTData.h"
#include "recorder/DataBlockVerdicts.h"
#include "recorder/FileAccessFactory.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"
#include "tools/recgen/NewerRecorderFile.h"
#include "tools/recgen/OlderRecorderFile.h"

namespace {

using recgen::NewerFile;
using recgen::WrittenNewerFile;

class RecordCheck_ : public ::testing::Test {
 protected:
  void SetUp() override {
    vt::SetSystemLanguageOverride(vt::kLangEnglish);
    vt::DataBlockVerdicts::ForgetAllForTests();
  }
  void TearDown() override {
    vt::SetSystemLanguageOverride(0xFFFF);
    vt::DataBlockVerdicts::ForgetAllForTests();
  }
  std::string Write(const WrittenNewerFile& w) {
    return dir_.Write("f" + std::to_string(n_++) + ".DAE", w.bytes);
  }
  vt_test::ScopedTimeZone utc_{"UTC"};
  vt_test::TempFolder dir_;
  int n_ = 0;
};

// A file with its first record's first value byte changed and the checksums left as they were.
WrittenNewerFile WithDamagedRecord(const NewerFile& m) {
  WrittenNewerFile w = recgen::WriteNewerFile(m);
  w.bytes.at(w.firstRecordAt + std::size_t(m.ValueOffset(0))) ^= 0x40;
  return w;
}

// The outcome of opening a file and reading its first channel's records, then its first message.
struct Outcome {
  int open = -1;
  int read = -1;   // -1: not opened
  int check = -1;  // CheckRecords after the read
  // The first message's read (0 read, 1 failed) and CheckMessages after it; -1: not opened.
  int message = -1;
  int messageCheck = -1;
};

Outcome OpenAndRead(const std::string& path, RecordCheck check, bool messages = false) {
  Outcome o;
  CVTDataFileAccess* raw = nullptr;
  o.open = CreateFileAccessChecking(path, check, &raw);
  std::unique_ptr<CVTDataFileAccess> reader(raw);
  if (!reader) return o;
  CVTData data;
  o.read = reader->ReadRecords(0, 0, 1, &data, true);
  o.check = reader->CheckRecords();
  if (messages) {
    std::string user, text;
    int number = 0, serial = 0, second = 0, word36 = 0, groups = 0;
    int64_t dataNo = 0;
    TickTime at, input;
    o.message = reader->GetMessage(0, &user, &number, &serial, &dataNo, &second, &text, &word36, &groups, &at,
                                   &input) == 0
                    ? 0
                    : 1;
    o.messageCheck = reader->CheckMessages();
  }
  return o;
}

TEST_F(RecordCheck_, DamagedFilesAnswerAsTheWholeOpenDid) {
  NewerFile plain = recgen::SampleNewerFile(1, false, false);
  NewerFile clock = recgen::TimeChangeNewerFile(false);
  NewerFile late = clock;  // a message one past the last record (data numbers 100..104)
  late.messages[0].dataNo = 105;
  NewerFile early = clock;  // a message before the first record
  early.messages[0].dataNo = 99;
  NewerFile lastOne = clock;  // the last record: sound
  lastOne.messages[0].dataNo = 104;
  NewerFile lateUnchanged = plain;  // without a clock change a message's time is computed
  lateUnchanged.messages[0].dataNo = plain.startDataNo + int64_t(plain.records.size()) + 5;
  struct Case {
    const char* what;
    WrittenNewerFile file;
    Outcome atOpen, atFirstRead;
  } cases[] = {
      {"sound", recgen::WriteNewerFile(plain), {0, 0, 0}, {0, 0, 0}},
      {"record damaged", WithDamagedRecord(plain), {32, -1, -1}, {0, 1, 32}},
      {"record damaged, clock changed", WithDamagedRecord(clock), {32, -1, -1}, {32, -1, -1}},
      {"data checksum broken",
       [&] {
         WrittenNewerFile w = recgen::WriteNewerFile(plain);
         w.BreakCrc("data");
         return w;
       }(),
       {32, -1, -1},
       {0, 1, 32}},
      {"message past the last record, clock changed", recgen::WriteNewerFile(late), {1, -1, -1}, {1, -1, -1}},
      {"message before the first record, clock changed",
       recgen::WriteNewerFile(early),
       {1, -1, -1},
       {1, -1, -1}},
      {"message at the last record, clock changed", recgen::WriteNewerFile(lastOne), {0, 0, 0}, {0, 0, 0}},
      {"message past the last record, clock kept",
       recgen::WriteNewerFile(lateUnchanged),
       {0, 0, 0},
       {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const std::string path = Write(c.file);
    for (RecordCheck when : {RecordCheck::AtOpen, RecordCheck::AtFirstRead}) {
      vt::DataBlockVerdicts::ForgetAllForTests();
      const Outcome want = when == RecordCheck::AtOpen ? c.atOpen : c.atFirstRead;
      const Outcome got = OpenAndRead(path, when);
      const char* how = when == RecordCheck::AtOpen ? "checked at open" : "checked at first read";
      EXPECT_EQ(got.open, want.open) << c.what << ", " << how;
      EXPECT_EQ(got.read, want.read) << c.what << ", " << how;
      EXPECT_EQ(got.check, want.check) << c.what << ", " << how;
      // Once the damage is known, the next open of the same file fails as a whole open does.
      if (want.check == vt::FILE_ACCESS_CRC_ERROR) {
        EXPECT_EQ(OpenAndRead(path, when).open, vt::FILE_ACCESS_CRC_ERROR) << c.what << ", " << how;
      }
    }
  }
}

TEST_F(RecordCheck_, ADamagedMessageTableFailsItsFirstReadOfMessagesAsTheOpenDid) {
  NewerFile plain = recgen::SampleNewerFile(1, false, false);
  NewerFile clock = recgen::TimeChangeNewerFile(false);
  ASSERT_FALSE(plain.messages.empty());
  auto broken = [](const NewerFile& m) {
    WrittenNewerFile w = recgen::WriteNewerFile(m);
    w.BreakCrc("message");
    return w;
  };
  WrittenNewerFile textDamaged = recgen::WriteNewerFile(plain);  // a message's byte, checksum kept
  const recgen::CrcRegion* table = textDamaged.Find("message");
  ASSERT_NE(table, nullptr);
  textDamaged.bytes.at(table->offset + 24 + 50) ^= 0x20;
  struct Case {
    const char* what;
    WrittenNewerFile file;
    Outcome atOpen, atFirstRead;
  } cases[] = {
      {"sound", recgen::WriteNewerFile(plain), {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
      // The records read as ever; the messages fail their first read, and every later one.
      {"message checksum broken", broken(plain), {32, -1, -1, -1, -1}, {0, 0, 0, 1, 32}},
      {"message text damaged", textDamaged, {32, -1, -1, -1, -1}, {0, 0, 0, 1, 32}},
      // Message times taken from records read every message at open.
      {"message checksum broken, clock changed", broken(clock), {32, -1, -1, -1, -1}, {32, -1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    const std::string path = Write(c.file);
    for (RecordCheck when : {RecordCheck::AtOpen, RecordCheck::AtFirstRead}) {
      vt::DataBlockVerdicts::ForgetAllForTests();
      const Outcome want = when == RecordCheck::AtOpen ? c.atOpen : c.atFirstRead;
      const Outcome got = OpenAndRead(path, when, true);
      const char* how = when == RecordCheck::AtOpen ? "checked at open" : "checked at first read";
      EXPECT_EQ(got.open, want.open) << c.what << ", " << how;
      EXPECT_EQ(got.read, want.read) << c.what << ", " << how;
      EXPECT_EQ(got.check, want.check) << c.what << ", " << how;
      EXPECT_EQ(got.message, want.message) << c.what << ", " << how;
      EXPECT_EQ(got.messageCheck, want.messageCheck) << c.what << ", " << how;
      // Once the damage is known, the next open of the same file fails as a whole open does.
      if (want.messageCheck == vt::FILE_ACCESS_CRC_ERROR) {
        EXPECT_EQ(OpenAndRead(path, when).open, vt::FILE_ACCESS_CRC_ERROR) << c.what << ", " << how;
      }
    }
  }
}

// Rewrites path with bytes until its identity differs from before (the change time moves on
// at the system's clock tick).
void Rewrite(const std::string& path, const std::vector<uint8_t>& bytes) {
  vt::ReadOnlyFile before;
  ASSERT_TRUE(before.Open(path));
  for (int i = 0; i < 200; ++i) {
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    vt::ReadOnlyFile after;
    ASSERT_TRUE(after.Open(path));
    if (!(after.Stamp() == before.Stamp())) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  FAIL() << "the file's identity did not change";
}

TEST_F(RecordCheck_, AFileIsCheckedOnceUntilItChanges) {
  NewerFile m = recgen::SampleNewerFile(1, false, false);
  recgen::FillNewerRecords(m, 20000);
  const WrittenNewerFile sound = recgen::WriteNewerFile(m);
  const std::size_t block = sound.bytes.size() - sound.dataAt;
  const std::string path = Write(sound);
  // The bytes one open and first read of a record take.
  auto bytesOfOpenAndRead = [&] {
    vt::ReadOnlyFileTestHook::ResetBytesRead();
    const Outcome o = OpenAndRead(path, RecordCheck::AtFirstRead);
    EXPECT_EQ(o.open, 0);
    EXPECT_EQ(o.read, 0);
    return vt::ReadOnlyFileTestHook::BytesRead();
  };
  const uint64_t first = bytesOfOpenAndRead();
  EXPECT_GE(first, block) << "the first read checks every record";
  const uint64_t second = bytesOfOpenAndRead();
  EXPECT_LT(second, block / 4) << "the verdict is kept: no record but those asked for is read again";

  // A whole open always checks, and tells the others what it found.
  vt::DataBlockVerdicts::ForgetAllForTests();
  CVTDataFileAccess* raw = nullptr;
  ASSERT_EQ(CreateFileAccess(path, &raw), 0);
  delete raw;
  EXPECT_LT(bytesOfOpenAndRead(), block / 4);

  // The same bytes written again: another change time, checked again.
  Rewrite(path, sound.bytes);
  EXPECT_GE(bytesOfOpenAndRead(), block);
  // Damaged in place, same size: found at the first read.
  WrittenNewerFile damaged = sound;
  damaged.bytes.at(damaged.firstRecordAt + 4000 * std::size_t(m.RecordSize()) + 8) ^= 1;
  Rewrite(path, damaged.bytes);
  Outcome o = OpenAndRead(path, RecordCheck::AtFirstRead);
  EXPECT_EQ(o.open, 0);
  EXPECT_EQ(o.read, 1);
  EXPECT_EQ(o.check, vt::FILE_ACCESS_CRC_ERROR);
  // Cut short by one record (another size): refused at open for its length, as ever.
  WrittenNewerFile cut = sound;
  cut.Truncate(cut.bytes.size() - std::size_t(m.RecordSize()));
  Rewrite(path, cut.bytes);
  EXPECT_NE(OpenAndRead(path, RecordCheck::AtFirstRead).open, 0);
  // Sound again: checked afresh and read.
  Rewrite(path, sound.bytes);
  o = OpenAndRead(path, RecordCheck::AtFirstRead);
  EXPECT_EQ(o.read, 0);
  EXPECT_EQ(o.check, 0);
}

TEST_F(RecordCheck_, RecordsShownReadNoMessageAndMessagesAreCheckedOnce) {
  NewerFile m = recgen::SampleNewerFile(1, false, false);
  recgen::FillNewerRecords(m, 200);
  const recgen::NewerMessage first = m.messages.at(0);
  m.messages.assign(20000, first);  // some 2 MB of messages beside a small data block
  const WrittenNewerFile w = recgen::WriteNewerFile(m);
  const recgen::CrcRegion* table = w.Find("message");
  ASSERT_NE(table, nullptr);
  const uint64_t tableBytes = table->length;
  const std::string path = Write(w);
  auto bytesRead = [&](bool messages) {
    vt::ReadOnlyFileTestHook::ResetBytesRead();
    const Outcome o = OpenAndRead(path, RecordCheck::AtFirstRead, messages);
    EXPECT_EQ(o.open, 0);
    EXPECT_EQ(o.read, 0);
    if (messages) {
      EXPECT_EQ(o.messageCheck, 0);
    }
    return vt::ReadOnlyFileTestHook::BytesRead();
  };
  EXPECT_LT(bytesRead(false), tableBytes / 4) << "showing records reads no message";
  EXPECT_GE(bytesRead(true), tableBytes) << "the first read of a message checks them all";
  EXPECT_LT(bytesRead(true), tableBytes / 4) << "the verdict is kept";
  // An import's copy, checked whole, is vouched for in both blocks.
  vt::DataBlockVerdicts::ForgetAllForTests();
  vt::ReadOnlyFile file;
  ASSERT_TRUE(file.Open(path));
  vt::DataBlockVerdicts::Vouch(file.Stamp());
  EXPECT_LT(bytesRead(true), tableBytes / 4);
}

// A file vouched for (the storage's word that its import checked it whole) is shown without a
// check of its records; damaged underneath with its identity kept, it reads as sound until a
// whole check in this process finds the damage. From then on the reader that took the word
// fails its reads, and every new open fails, as for a file found damaged at its first read.
TEST_F(RecordCheck_, AVouchedFileFailsFromTheCheckThatFindsItDamaged) {
  NewerFile m = recgen::SampleNewerFile(1, false, false);
  recgen::FillNewerRecords(m, 20000);
  recgen::OlderModel om = recgen::SampleOlderModel(recgen::OlderLayout::Fixed, 0, 20000);
  recgen::OlderFile older = recgen::WriteOlder(om);
  older.bytes.at(older.RecordAt(4000) + 2) ^= 1;
  const struct {
    const char* what;
    std::string path;
  } cases[] = {{"newer", Write(WithDamagedRecord(m))}, {"older", dir_.Write("o.DEV", older.bytes)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vt::DataBlockVerdicts::ForgetAllForTests();
    uint64_t size = 0;
    ASSERT_TRUE(vt::GetFileSize(c.path, size));
    vt::FileStamp identity;
    ASSERT_TRUE(vt::GetFileStamp(c.path, identity));
    vt::DataBlockVerdicts::Vouch(identity);
    EXPECT_TRUE(vt::DataBlockVerdicts::NeedsCheck(identity));

    vt::ReadOnlyFileTestHook::ResetBytesRead();
    CVTDataFileAccess* raw = nullptr;
    ASSERT_EQ(CreateFileAccessChecking(c.path, RecordCheck::AtFirstRead, &raw), 0);
    std::unique_ptr<CVTDataFileAccess> shown(raw);
    CVTData data;
    EXPECT_EQ(shown->ReadRecords(0, 0, 1, &data, true), 0);
    EXPECT_EQ(shown->CheckRecords(), 0);
    EXPECT_LT(vt::ReadOnlyFileTestHook::BytesRead(), size / 4) << "the word is taken: nothing checked";

    // The whole check (an open at open) finds the damage and keeps it.
    raw = nullptr;
    EXPECT_NE(CreateFileAccess(c.path, &raw), 0);
    EXPECT_EQ(raw, nullptr);
    EXPECT_FALSE(vt::DataBlockVerdicts::NeedsCheck(identity));
    EXPECT_EQ(vt::DataBlockVerdicts::Find(identity), vt::DataBlockVerdicts::Verdict::Damaged);
    EXPECT_EQ(shown->CheckRecords(), vt::FILE_ACCESS_CRC_ERROR) << "the open reader fails from now on";
    // A word given again does not outweigh what this process learnt.
    vt::DataBlockVerdicts::Vouch(identity);
    EXPECT_NE(OpenAndRead(c.path, RecordCheck::AtFirstRead).check, 0);
  }
}

// An older file has one data checksum, over its tables and records alike: it stays at open, but
// a stored file shown again takes the verdict this process learnt of it (from any open, the
// import's included) instead of reading the whole file at every open.
TEST_F(RecordCheck_, AnOlderFileShownIsReadWholeOnceAProcess) {
  recgen::OlderModel m = recgen::SampleOlderModel(recgen::OlderLayout::Fixed, 0, 20000);
  const recgen::OlderFile sound = recgen::WriteOlder(m);
  const uint64_t size = sound.bytes.size();
  const std::string path = dir_.Write("o.DEV", sound.bytes);
  auto bytesOfOpen = [&](RecordCheck check, int* result = nullptr) {
    vt::ReadOnlyFileTestHook::ResetBytesRead();
    CVTDataFileAccess* raw = nullptr;
    const int r = CreateFileAccessChecking(path, check, &raw);
    delete raw;
    if (result) {
      *result = r;
    } else {
      EXPECT_EQ(r, 0);
    }
    return vt::ReadOnlyFileTestHook::BytesRead();
  };
  EXPECT_GE(bytesOfOpen(RecordCheck::AtFirstRead), size * 9 / 10) << "the first open checks the file";
  EXPECT_LT(bytesOfOpen(RecordCheck::AtFirstRead), size / 4) << "the verdict is kept";
  EXPECT_GE(bytesOfOpen(RecordCheck::AtOpen), size * 9 / 10) << "an import's open always checks";
  // Damaged in place: refused, and refused again without reading it whole.
  recgen::OlderFile damaged = sound;
  damaged.bytes.at(damaged.RecordAt(4000) + 2) ^= 1;
  Rewrite(path, damaged.bytes);
  int result = 0;
  bytesOfOpen(RecordCheck::AtFirstRead, &result);
  EXPECT_NE(result, 0);
  EXPECT_LT(bytesOfOpen(RecordCheck::AtFirstRead, &result), size / 4);
  EXPECT_NE(result, 0);
  // Sound again: another change time, checked afresh.
  Rewrite(path, sound.bytes);
  EXPECT_GE(bytesOfOpen(RecordCheck::AtFirstRead), size * 9 / 10);
}

}  // namespace
