// What several application tests share (see AppTestSupport.h).
#include "AppTestSupport.h"

#include <chrono>

#include "tools/recgen/SizedFiles.h"

namespace vt_test {

std::vector<std::string> WriteRecordings(const std::string& folder, uint32_t count) {
  std::vector<std::string> paths;
  // Numbering starts at 1, so count 3 gives F1.DAE to F3.DAE, and a count of 0 returns an empty
  // list.
  for (uint32_t n = 1; n <= count; ++n) {
    recgen::SizedOptions o;
    o.records = 10;
    // Setting data1 to n gives each file a guid that differs from the others'.
    o.guid.data1 = n;
    const std::vector<uint8_t> bytes = recgen::WriteNewerFile(recgen::SizedNewerFile(o)).bytes;
    const std::string path = folder + "/F" + std::to_string(n) + ".DAE";
    EXPECT_TRUE(WriteFileBytes(path, std::string(bytes.begin(), bytes.end())));
    // This has to come after the write, since writing the file stamps it with the current time.
    std::filesystem::last_write_time(path,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1));
    paths.push_back(path);
  }
  return paths;
}

}  // namespace vt_test
