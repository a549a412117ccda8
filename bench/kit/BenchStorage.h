// BenchStorage: the stored data a benchmark measures against. MakeStorage creates a storage in a
// work folder and imports one recording that the recorder-file generator writes there, as a
// recorder would deliver it, so that a benchmark reads its data through the storage as the
// program does. The benchmarks differ only in the size, kind and interval of the recording.
#pragma once
#include <cstdint>
#include <string>

#include "platform/base/Guid.h"

class CVTDataStorage;

namespace vt::bench {

// The one recording of a benchmark's storage, in the generator's terms.
struct BenchRecording {
  int dataKind = 1;  // 1: event data, 2: display data (min/max pairs)
  int channels = 100;
  int64_t samples = 0;
  // The interval between records: intervalValue milliseconds, or seconds when intervalUnit is 1.
  int intervalValue = 100;
  int intervalUnit = 0;
  // Operator messages written to display group 1, spread evenly over the records.
  int64_t messages = 0;
};

// Creates a storage in folder/areaName, opens it and imports the recording into it; guid receives
// the batch's GUID and, when asked for, stored the stored file's absolute path. The generated
// file is staged in folder and removed once imported. False when any step fails.
bool MakeStorage(CVTDataStorage& storage, const std::string& folder, const std::string& areaName,
                 const BenchRecording& recording, vt::Guid* guid, std::string* stored = nullptr);

// Opens the storage that MakeStorage made in folder/areaName (by this process or another one);
// guid receives the GUID of its one batch. False when it cannot be opened.
bool OpenStorage(CVTDataStorage& storage, const std::string& folder, const std::string& areaName,
                 vt::Guid* guid);

}  // namespace vt::bench
