// Tests keep the settings and caches their libraries write in a folder beside their program in
// the build tree, never in the home of whoever runs them: Qt's file dialog keeps its places and
// history in the user's settings, and a test must not leave them in a developer's own dialogs.
// Child runs of a test program find the same folder, as it follows the program.
#pragma once

namespace vt_test {

// Points XDG_CONFIG_HOME and XDG_CACHE_HOME at test-home/ beside the running program; leaves
// them as they are when the program's place cannot be read.
void KeepSettingsBesideTheTests();

}  // namespace vt_test
