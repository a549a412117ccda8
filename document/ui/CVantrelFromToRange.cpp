// CVantrelFromToRange: breaking seconds down in the display zone and building them again.
#include "document/ui/CVantrelFromToRange.h"

#include <ctime>
#include <utility>

#include "recorder/SharedTimeZone.h"
#include "recorder/ZoneTime.h"

namespace vt_ui {
namespace {

// g_picker holds the dialog runner that the document asks for; it is null until the window side
// installs one. A range keeps From and To both as UTC seconds and as calendar fields broken down
// in the display zone. SetDate or SetTime edits one side's fields, and Store then rebuilds that
// side's seconds from them.
FromToPicker* g_picker = nullptr;

vt::SystemTime Breakdown(int64_t seconds) {
  vt::SystemTime st;
  std::tm tm{};
  // When the zone conversion fails, the fields stay default-constructed.
  if (!ZoneTime(seconds).GetLocalTm(&tm)) return st;
  st.wYear = uint16_t(tm.tm_year + 1900);
  st.wMonth = uint16_t(tm.tm_mon + 1);
  // tm_wday counts from Sunday = 0, so Sunday becomes 1 here.
  st.wDayOfWeek = uint16_t(tm.tm_wday + 1);
  st.wDay = uint16_t(tm.tm_mday);
  st.wHour = uint16_t(tm.tm_hour);
  st.wMinute = uint16_t(tm.tm_min);
  st.wSecond = uint16_t(tm.tm_sec);
  return st;
}

}  // namespace

void SetFromToPicker(FromToPicker* picker) { g_picker = picker; }
FromToPicker* GetFromToPicker() { return g_picker; }

CVantrelFromToRange::CVantrelFromToRange(int64_t from, int64_t to)
    : from_(from), to_(to), fromFields_(Breakdown(from)), toFields_(Breakdown(to)) {}

void CVantrelFromToRange::SetDate(bool to, int year, int month, int day) {
  vt::SystemTime& st = to ? toFields_ : fromFields_;
  st.wYear = uint16_t(year), st.wMonth = uint16_t(month), st.wDay = uint16_t(day);
  Store(to);
}

void CVantrelFromToRange::SetTime(bool to, int hour, int minute, int second) {
  vt::SystemTime& st = to ? toFields_ : fromFields_;
  st.wHour = uint16_t(hour), st.wMinute = uint16_t(minute), st.wSecond = uint16_t(second);
  Store(to);
}

void CVantrelFromToRange::Store(bool to) {
  vt::FileTime display, utc;
  // Fields that make no date keep the value they had.
  if (!vt::SystemTimeToFileTime(to ? toFields_ : fromFields_, &display)) return;
  DisplayToUtcFileTime(&display, &utc);
  // The FileTime halves are joined into one 64-bit tick count, which is then turned into seconds
  // and moved to the 1970 epoch.
  const int64_t ticks = int64_t((uint64_t(utc.high) << 32) | uint64_t(utc.low));
  (to ? to_ : from_) = ticks / vt::kTicksPerSecond - vt::kEpochDifferenceSeconds;
}

void CVantrelFromToRange::Accept() {
  if (from_ > to_) {
    std::swap(from_, to_);
    // The fields swap along with the seconds, so each side keeps matching fields.
    std::swap(fromFields_, toFields_);
  }
}

}  // namespace vt_ui
