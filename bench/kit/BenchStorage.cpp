// BenchStorage: see BenchStorage.h.
#include "bench/kit/BenchStorage.h"

#include <stdio.h>

#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "store/CVTDataStorage.h"
#include "tools/recgen/NewerRecorderFile.h"

namespace vt::bench {

namespace {

// Messages spread evenly over the records of m (one at a record's time), each written to
// display group 1, with texts of the length a recorder's operator typically writes.
void AddMessages(recgen::NewerFile& m, int64_t records, int64_t messages) {
  // Nothing is added when either count is zero or negative, which also keeps the division below
  // from dividing by zero.
  if (messages <= 0 || records <= 0) return;
  // The first record's time is taken back from the last one: with lastTime at 10 s 500 ms, an
  // interval of 100 ms and 5 records, lastMs is 10500 and firstMs 10100.
  const int64_t lastMs = int64_t(m.lastTime.seconds) * 1000 + m.lastTime.value;
  const int64_t firstMs = lastMs - (records - 1) * m.IntervalMs();
  m.messages.clear();
  m.messages.reserve(size_t(messages));
  for (int64_t i = 0; i < messages; ++i) {
    // Message i lands on record i * records / messages: with 10 records and 4 messages, on records
    // 0, 2, 5 and 7. With more messages than records, several share a record.
    const int64_t record = i * records / messages;
    const int64_t ms = firstMs + record * m.IntervalMs();
    recgen::NewerMessage x;
    x.serial = uint32_t(i + 1);
    x.inputTime = recgen::NewerTime::At(int32_t(ms / 1000), int(ms % 1000));
    // The data number follows the record index from the file's start data number.
    x.dataNo = m.startDataNo + record;
    x.groupMask = 0x1;
    x.number = uint16_t(i % 100);
    char text[64];  // 34 characters for the numbers used; the file keeps 40
    snprintf(text, sizeof text, "Valve %07lld checked by the shift", (long long)i);
    x.text = text;
    x.user = "operator";
    m.messages.push_back(std::move(x));
  }
}

// The GUID of the storage's one batch.
bool FindBatch(CVTDataStorage& storage, vt::Guid* guid) {
  auto statement = storage.GetConnection()->CreateStatement();
  std::string text;
  // The batch is the first row of continuous_data_info. False when the prepare, execute or fetch
  // fails, or when no row comes back.
  if (statement->Prepare("SELECT cont_data_guid FROM continuous_data_info;") != RDB_OK ||
      statement->Execute() != RDB_OK || statement->Fetch() != RDB_ROW ||
      statement->GetText(0, text) != RDB_OK)
    return false;
  return vt::Guid::Parse(text, *guid);
}

}  // namespace

bool MakeStorage(CVTDataStorage& storage, const std::string& folder, const std::string& areaName,
                 const BenchRecording& recording, vt::Guid* guid, std::string* stored) {
  const std::string area = vt::JoinPath(folder, areaName);
  // A failure to create or to open ends the call before any file is generated.
  if (storage.Create(area, "Bench") != STORE_OK || storage.OpenAt(area) != STORE_OK) return false;
  recgen::NewerFile m =
      recgen::ResizedNewerFile(recording.dataKind, recording.channels, recording.samples, 0);
  // The interval is set before AddMessages, so that its IntervalMs spaces the messages by the
  // recording's interval.
  m.intervalValue = static_cast<uint16_t>(recording.intervalValue);
  m.intervalUnit = static_cast<uint16_t>(recording.intervalUnit);
  AddMessages(m, recording.samples, recording.messages);
  const std::string staged = vt::JoinPath(folder, "BENCH.DAE");
  if (!recgen::WriteLargeNewerFile(m, recording.samples, staged)) return false;
  std::string relative;
  if (storage.ImportFile(staged, &relative) != STORE_OK) return false;
  // The staged file is deleted only after a successful import; when the import fails, it stays in
  // folder.
  vt::DeleteFile(staged);
  if (stored) *stored = area + "/" + relative;
  // The GUID is read from the storage's index only after the import has added the batch.
  return FindBatch(storage, guid);
}

bool OpenStorage(CVTDataStorage& storage, const std::string& folder, const std::string& areaName,
                 vt::Guid* guid) {
  return storage.OpenAt(vt::JoinPath(folder, areaName)) == STORE_OK && FindBatch(storage, guid);
}

}  // namespace vt::bench
