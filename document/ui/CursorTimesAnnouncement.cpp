// The text and the telling of where the cursors went (see CursorTimesAnnouncement.h).
#include "document/ui/CursorTimesAnnouncement.h"

#include <algorithm>
#include <cfloat>

#include "document/CGVantrelDoc.h"
#include "platform/gui/Announcement.h"
#include "platform/gui/StringTable.h"
#include "trend/CGNgSTimeLine.h"

namespace vt {
namespace {

constexpr uint32_t kIdsCursorA = 3187, kIdsCursorB = 3188;

PreciseTime ToPrecise(TickTime t) {
  PreciseTime p;
  t.ToTime64(&p.seconds, &p.fraction);
  return p;
}

// The decimals of the sheet's time column: those of the group's finest sample interval.
int TimeDecimals(const CGVantrelDoc& doc) {
  // With no current group, or no channel in it, finest stays FLT_MAX and that is what
  // GetIntervalDecimals is given; a null channel is passed by, so one channel of 0.01 s beside one
  // of 1 s gives the decimals of 0.01.
  double finest = FLT_MAX;
  if (const CGVantrelGroupData* g = doc.GetCurrentGroup())
    for (int i = 0; i < g->GetChannelCount(); ++i)
      if (CGVantrelNgChannel* c = g->GetChannel(i)) finest = std::min(finest, c->GetSampleInterval());
  return GetIntervalDecimals(finest);
}

}  // namespace

std::string CursorTimesText(const CGVantrelDoc& doc, bool a, bool b) {
  const int decimals = TimeDecimals(doc);
  std::string text;
  // Cursor A always comes first; with neither a nor b the text stays empty.
  if (a) text = LoadString(kIdsCursorA) + ": " + FormatRowTime(ToPrecise(doc.GetCursorATime()), decimals);
  // The ", " goes in only after an A part, so B alone reads "Cursor B: <time>" with no leading
  // separator.
  if (b)
    text += (a ? ", " : "") + LoadString(kIdsCursorB) + ": " +
            FormatRowTime(ToPrecise(doc.GetCursorBTime()), decimals);
  return text;
}

void AnnounceCursorsMoved(const CGVantrelDoc& doc, bool hadCursors, TickTime beforeA, TickTime beforeB) {
  // Nothing is told while the document has no cursor, whatever moved.
  if (!doc.HasCursor()) return;
  // Without cursors before the action, the before times count for nothing: both cursors are told
  // as new.
  const bool a = !hadCursors || !(doc.GetCursorATime() == beforeA);
  const bool b = !hadCursors || !(doc.GetCursorBTime() == beforeB);
  if (a || b) Announce(CursorTimesText(doc, a, b));
}

}  // namespace vt
