// The display zone pinned for the life of an object: TZ set to a POSIX rule or zone name and the
// display zone following the computer's, as the tests that show times need it. The display zone
// is process-wide, so the object puts both back as it goes, however the test leaves (a failed
// assertion returns early): TZ as it was, and the display zone following the computer's again.
#pragma once
#include <string>

#include "recorder/SharedTimeZone.h"
#include "testing/ScopedEnvironment.h"

namespace vt_test {

class ScopedDisplayZone {
 public:
  explicit ScopedDisplayZone(const std::string& tz) : tz_(tz) { FollowComputer(); }
  ScopedDisplayZone(const ScopedDisplayZone&) = delete;
  ScopedDisplayZone& operator=(const ScopedDisplayZone&) = delete;

 private:
  static void FollowComputer() { SetDisplayTimeZone(vt::DISPLAY_ZONE_COMPUTER, 0, 0, 0, 0, 0, 0, 0, 0); }
  // Members end in reverse order: tz_ puts TZ back first, then follow_ rereads the zone.
  struct Follow {
    ~Follow() { FollowComputer(); }
  };
  Follow follow_;
  ScopedTimeZone tz_;
};

}  // namespace vt_test
