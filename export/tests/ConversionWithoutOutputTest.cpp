// Conversions that end without an output say why: a file with nothing to write (no channel) fails
// instead of passing for done, and a file beyond a workbook's limits (a list longer than a sheet,
// more decimals than a cell shows, a time before its first date) fails naming the limit. Nothing is left in
// the folder.
#include <gtest/gtest.h>

#include <string>

#include "export/ConversionTexts.h"
#include "export/VTFileConverter.h"
#include "platform/base/FileSystem.h"
#include "testing/TempFolder.h"
#include "tools/recgen/NewerRecorderFile.h"

namespace {

// The sample file with no channel at all: no channel list, no group places, no records or alarms.
recgen::NewerFile WithoutChannels() {
  recgen::NewerFile model = recgen::SampleNewerFile(1, false);
  model.channels.clear();
  model.channelItems.clear();
  model.records.clear();
  model.alarms.clear();
  for (recgen::NewerGroup& group : model.groups) group.places.fill(-1);
  return model;
}

recgen::NewerFile WithDecimals(int16_t decimals) {
  recgen::NewerFile model = recgen::SampleNewerFile(1, false);
  for (recgen::NewerChannel& channel : model.channels) channel.decimals = decimals;
  return model;
}

// The sample file with its records in 1903, before the first date of a workbook.
recgen::NewerFile Before1904() {
  recgen::NewerFile model = recgen::SampleNewerFile(1, false);
  for (size_t i = 0; i < model.records.size(); ++i)
    model.records[i].time = recgen::NewerTime::At(int32_t(-2100000000 + int32_t(i)), 0);
  model.lastTime = model.records.back().time;
  return model;
}

TEST(ConversionWithoutOutput, TheFileItselfNamesWhyNothingWasWritten) {
  const struct Case {
    const char* what;
    recgen::NewerFile model;
    int formatFlag;
    int result;
    vt::ConvertFailure failure;
  } cases[] = {
      {"no channel, workbook", WithoutChannels(), 0, vt::CONVERT_FAILED, vt::ConvertFailure::NoData},
      {"no channel, text", WithoutChannels(), 1, vt::CONVERT_FAILED, vt::ConvertFailure::NoData},
      {"11 decimals, workbook", WithDecimals(11), 0, vt::CONVERT_FAILED, vt::ConvertFailure::Decimals},
      {"11 decimals, text", WithDecimals(11), 1, vt::CONVERT_DONE, vt::ConvertFailure::Other},
      {"10 decimals, workbook", WithDecimals(10), 0, vt::CONVERT_DONE, vt::ConvertFailure::Other},
      {"times of 1903, workbook", Before1904(), 0, vt::CONVERT_FAILED, vt::ConvertFailure::EarlyTime},
      {"times of 1903, text", Before1904(), 1, vt::CONVERT_DONE, vt::ConvertFailure::Other},
      {"65,536 alarms, workbook", recgen::ResizedNewerFile(1, 1, 10, 65536), 0, vt::CONVERT_FAILED,
       vt::ConvertFailure::ListRows},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vt_test::TempFolder folder;
    const std::string source = folder.Write("rec.DAE", recgen::WriteNewerFile(c.model).bytes);
    VTFileConverter queue;
    queue.AddJob(folder / "out", source, c.formatFlag, 1);
    EXPECT_EQ(queue.RunJobs(), c.result);
    EXPECT_EQ(queue.LastFailure(), c.failure);
    if (c.result == vt::CONVERT_DONE) {
      EXPECT_EQ(queue.GetConvertedFileNum(), c.formatFlag ? 3u : 1u);
      continue;
    }
    EXPECT_EQ(queue.GetConvertedFileNum(), 0u);
    EXPECT_TRUE(vt_test::FolderNames(folder / "out").empty() || !vt::FolderExists(folder / "out"));
    EXPECT_STRNE(vt::ConvertFailureText(c.failure), "");
  }
}

}  // namespace
