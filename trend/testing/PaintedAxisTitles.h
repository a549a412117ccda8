// The turned titles a Y-axis strip paints, read from a recording context, each checked to stand
// whole inside the clip it was painted in: turned upwards, a title stands left of its x by the
// height of its font. Shared by the strip's tests and the program's pictures of it.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/RecordingDc.h"
#include "trend/CGNgYAxisManager.h"

namespace vt_test {

// The texts of the turned titles the strip of manager paints; what names the case in failures.
inline std::vector<std::string> PaintedAxisTitles(CGNgYAxisManager* manager, const std::string& what = "") {
  vt::Rect strip;
  if (!manager->GetVisibleRect(&strip)) return {};
  vt::RecordingDc dc(strip.right + 10, strip.bottom + 10);
  manager->Paint(&dc);
  std::vector<std::string> titles;
  for (const vt::DcRecord& r : dc.RecordsOf(vt::DcOp::TextOut)) {
    if (r.escapement == 0) continue;
    titles.push_back(r.text);
    EXPECT_TRUE(r.clip.has_value()) << what << ": " << r.text;
    if (!r.clip) continue;
    EXPECT_GE(r.points[0].x - r.fontHeight, r.clip->left) << what << ": " << r.text << " is cut";
    EXPECT_LE(r.points[0].x, r.clip->right) << what << ": " << r.text << " is cut";
  }
  return titles;
}

}  // namespace vt_test
