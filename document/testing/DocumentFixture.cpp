// Fixtures of the document tests (see DocumentFixture.h).
#include "document/testing/DocumentFixture.h"

#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "recorder/DataBlockVerdicts.h"
#include "store/CVTBatchCache.h"
#include "store/FolderHelpers.h"
#include "store/StoredVerdicts.h"

namespace document_test {

// Splits the milliseconds into whole seconds and a fraction: 1500 ms gives {1, 0.5}. An
// extraSeconds of zero returns that base as it is, without calling AddSeconds.
PreciseTime At(int64_t ms, double extraSeconds) {
  PreciseTime base{ms / 1000, double(ms % 1000) / 1000.0};
  return extraSeconds == 0.0 ? base : PreciseTime::AddSeconds(base, extraSeconds);
}

void DocumentTest::SetUp() {
  // The base fixture's SetUp runs first. The batch cache is then pointed at this test's storage,
  // so that Bind resolves batches from what the test imported.
  StoredDataTest::SetUp();
  CVTBatchCache::Instance().SetStorage(&storage_);
}

void DocumentTest::TearDown() {
  channels_.clear();  // gives the batch references back before the cache is cleared
  StoredDataTest::TearDown();
}

vt::Guid DocumentTest::StoreOlder(const recgen::OlderModel& model, const std::string& name) {
  const recgen::OlderFile file = recgen::WriteOlder(model);
  // The generated bytes are staged outside the store and imported from there. The staged copy is
  // then deleted, so only the store's own copy remains.
  const std::string staging = vt::JoinPath(root_, "staging");
  EXPECT_TRUE(CreateFolderTree(staging));
  const std::string staged = vt::JoinPath(staging, name);
  EXPECT_TRUE(vt_test::WriteFileBytes(staged, std::string(file.bytes.begin(), file.bytes.end())));
  std::string relative;
  EXPECT_EQ(storage_.ImportFile(staged, &relative), STORE_OK) << name;
  vt::DeleteFile(staged);
  auto statement = storage_.GetConnection()->CreateStatement();
  // Taking the highest cont_data_id reads the GUID of the most recent import. If no row comes
  // back, text stays empty and the Parse expectation reports it.
  EXPECT_EQ(statement->Prepare("SELECT cont_data_guid FROM continuous_data_info ORDER BY cont_data_id DESC;"),
            RDB_OK);
  std::string text;
  if (statement->Execute() == RDB_OK && statement->Fetch() == RDB_ROW) statement->GetText(0, text);
  vt::Guid guid;
  EXPECT_TRUE(vt::Guid::Parse(text, guid)) << text;
  return guid;
}

std::string DocumentTest::StoreVouchedCopy(const recgen::NewerFile& model, const std::string& name,
                                           bool damaged, bool importingProcess) {
  const std::string path = folder_ + "/" + Store(model, name);
  if (damaged) {
    // The stored copy is made writable before its bytes are rewritten.
    EXPECT_TRUE(vt::SetReadOnly(path, false));
    std::string bytes = vt_test::ReadFileBytes(path);
    // Flips bit 0x10 of the byte at the first record's offset plus the first value's offset within
    // the record.
    bytes[recgen::WriteNewerFile(model).firstRecordAt + std::size_t(model.ValueOffset(0))] ^= 0x10;
    EXPECT_TRUE(vt_test::WriteFileBytes(path, bytes));
  }
  // The stamp is taken after any damage, so the verdict vouches for the file as it now is.
  vt::FileStamp now;
  EXPECT_TRUE(vt::GetFileStamp(path, now));
  vt::DataBlockVerdicts::ForgetAllForTests();
  // The importing process vouches in memory; otherwise the verdict is written into the storage's
  // index.
  if (importingProcess)
    vt::DataBlockVerdicts::Vouch(now);
  else
    EXPECT_TRUE(vt::WriteStoredVerdicts(*storage_.GetConnection(), {now}));
  return path;
}

CGVantrelNgChannel* DocumentTest::Bind(const vt::Guid& batch, int channelNo, int segment, int displayGroup) {
  auto channel = std::make_unique<CGVantrelNgChannel>(nullptr);
  // The segment, together with the batch's segment count, is set before binding.
  channel->SetSegment(segment, CGVantrelNgChannel::GetBatchSegmentCount(batch));
  EXPECT_TRUE(channel->Bind(batch, channelNo, displayGroup));
  // The channel is kept in channels_, which TearDown clears, and a raw pointer is returned to the
  // test.
  channels_.push_back(std::move(channel));
  return channels_.back().get();
}

}  // namespace document_test
