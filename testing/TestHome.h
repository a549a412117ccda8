// Tests keep the settings and caches their libraries write in a folder beside their program in
// the build tree, never in the home of whoever runs them: Qt's file dialog keeps its places and
// history in the user's settings, and a test must not leave them in a developer's own dialogs.
// Child runs of a test program find the same folder, as it follows the program.
// (CTest cannot give the language and zone: the environment list handed to discovered tests
// keeps only its first entry.)
#pragma once

namespace vt_test {

// Points XDG_CONFIG_HOME and XDG_CACHE_HOME at test-home/ beside the running program; leaves
// them as they are when the program's place cannot be read.
void KeepSettingsBesideTheTests();

// Sets LANG=C.UTF-8 and TZ=UTC, so that every test reads and writes dates and numbers alike
// whatever the shell that started it has; tests that need another zone or language set it
// themselves. A process a test started (a child run, argv[1] "--child", or the test program
// run again for a test in a fresh process) keeps what its parent gave it: a parent may start
// it in another zone on purpose.
void UseTheTestsLanguageAndZone(int argc, char** argv);

}  // namespace vt_test
