// BenchStorage: see BenchStorage.h.
#include "bench/kit/BenchStorage.h"

#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "store/CVTDataStorage.h"
#include "tools/recgen/NewerRecorderFile.h"

namespace vt::bench {

bool MakeStorage(CVTDataStorage& storage, const std::string& folder, const std::string& areaName,
                 const BenchRecording& recording, vt::Guid* guid, std::string* stored) {
  const std::string area = vt::JoinPath(folder, areaName);
  if (storage.Create(area, "Bench") != STORE_OK || storage.OpenAt(area) != STORE_OK) return false;
  recgen::NewerFile m =
      recgen::ResizedNewerFile(recording.dataKind, recording.channels, recording.samples, 0);
  m.intervalValue = static_cast<uint16_t>(recording.intervalValue);
  m.intervalUnit = static_cast<uint16_t>(recording.intervalUnit);
  const std::string staged = vt::JoinPath(folder, "BENCH.DAE");
  if (!recgen::WriteLargeNewerFile(m, recording.samples, staged)) return false;
  std::string relative;
  if (storage.ImportFile(staged, &relative) != STORE_OK) return false;
  vt::DeleteFile(staged);
  if (stored) *stored = area + "/" + relative;
  auto statement = storage.GetConnection()->CreateStatement();
  std::string text;
  if (statement->Prepare("SELECT cont_data_guid FROM continuous_data_info;") != RDB_OK ||
      statement->Execute() != RDB_OK || statement->Fetch() != RDB_ROW ||
      statement->GetText(0, text) != RDB_OK)
    return false;
  return vt::Guid::Parse(text, *guid);
}

}  // namespace vt::bench
