// Failure sweeps of the settings file: the start's reading and the exit's writing of an unchanged
// record, and the saving of a changed one. Each file call fails in turn (FaultSweep.h); after each
// failed run and its clean re-run the file is the older one or, whole, the one a clean run writes
// (never cut, never the defaults over the user's settings), a road that said it succeeded wrote
// what a clean run writes, and no work file is left beside it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dialogs/CConfigurationFile.h"
#include "testing/FaultSweep.h"
#include "testing/PowerCutSweep.h"
#include "testing/TempFolder.h"

namespace {

using Step = vt_test::FaultStep;

std::string SettingsPath(const std::string& root) { return root + "/Morvane/Vantrel/DATA/VTConfiguration"; }

// The user's settings as an older run saved them: other than the defaults in several places.
void PlantOlderSettings(const std::string& root) {
  CConfigurationFile older;
  older.SetDefaults(root);
  older.m_interval = 3;
  older.m_folderTable[0].inUse = true;
  older.m_folderTable[0].folderPath = "/recorders/line 1";
  older.m_fileExpFolder = "/exports";
  ASSERT_TRUE(older.SaveConfiguration());
}

// The start reads the file and the exit writes the record back unchanged. 0, or 1 when the reading
// failed plus 2 when the writing did.
VT_FAULT_ROAD(ConfigurationStartExit) {
  CConfigurationFile settings;
  return road.Run([&] {
    settings.SetDefaults(road.args()[0]);
    const bool loaded = settings.LoadConfiguration();
    const bool saved = settings.SaveConfiguration();
    return (loaded ? 0 : 1) + (saved ? 0 : 2);
  });
}

// A record read whole at the start, changed in a dialog, saved: 0, or 1 when the saving failed.
VT_FAULT_ROAD(ConfigurationSave) {
  CConfigurationFile settings;
  settings.SetDefaults(road.args()[0]);
  if (!settings.LoadConfiguration()) return 100;
  return road.Run([&] {
    settings.m_interval = 5;
    settings.m_folderTable[1].inUse = true;
    settings.m_folderTable[1].folderPath = "/recorders/line 2";
    return settings.SaveConfiguration() ? 0 : 1;
  });
}

// Sweeps a road of the settings file with a failure sweep, or with power cuts at its syncs, renames
// and unlinks (each cut followed by the road again): the file is the older one or, whole, the one a
// clean run writes, a road that said it wrote it left what a clean run leaves even through a cut
// after it, and no work file stays beside it.
template <typename Sweep>
void SweepSettings(const char* road, Sweep& sweep) {
  std::string older;
  std::vector<std::string> planted;
  sweep.Run(
      [&](const std::string& root) {
        PlantOlderSettings(root);
        older = vt_test::ReadFileBytes(SettingsPath(root));
        planted.clear();
        for (const auto& [path, bytes] : vt_test::SnapshotFolder(root)) planted.push_back(path);
        return std::vector<std::string>{root};
      },
      [&](const Step& step) {
        const std::string now = vt_test::ReadFileBytes(SettingsPath(step.folder));
        const std::string clean = vt_test::ReadFileBytes(SettingsPath(step.cleanFolder));
        if (step.kind == Step::Kind::Clean) {
          EXPECT_EQ(step.run.exitCode, 0);
          return;
        }
        EXPECT_TRUE(now == older || now == clean)
            << "the settings file is neither the older one nor the new one:\n"
            << now;
        if (step.run.exitCode == 0 || step.run.fired == 0) {
          EXPECT_EQ(now, clean) << "the road said it wrote the file";
        }
        if (step.kind == Step::Kind::Rerun) {
          std::vector<std::string> paths;
          for (const auto& [path, bytes] : vt_test::SnapshotFolder(step.folder)) paths.push_back(path);
          EXPECT_EQ(paths, planted) << "files left beside the settings file";
        }
      });
  std::printf("%s: %s\n", road, sweep.Summary().c_str());
}

TEST(ConfigurationFileSweep, EveryFailureKeepsTheOlderFileOrWritesTheWholeNewOne) {
  VT_REQUIRE_FAULTS();
  for (const char* road : {"ConfigurationStartExit", "ConfigurationSave"}) {
    SCOPED_TRACE(road);
    vt_test::FaultSweep sweep(road);
    SweepSettings(road, sweep);
    EXPECT_GT(sweep.RunsFailed(), 0);
  }
}

TEST(ConfigurationFilePowerCut, ACutKeepsTheOlderFileOrTheWholeNewOneAndASaveToldDoneLasts) {
  VT_REQUIRE_POWER_CUT();
  for (const char* road : {"ConfigurationStartExit", "ConfigurationSave"}) {
    SCOPED_TRACE(road);
    vt_test::PowerCutSweep sweep(road, {4, {}});
    SweepSettings(road, sweep);
    EXPECT_GT(sweep.RunsCut(), 0);
  }
}

}  // namespace
