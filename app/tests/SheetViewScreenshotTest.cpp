// A picture of the program's sheet view over a recording whose channels hold the widest negative
// values of their number forms (the most negative 32-bit count at 0, 2 and 4 decimals), every
// other row: each value reads whole, sign and all, right of the alarm icons. Runs only when
// VT_SCREENSHOT_DIR names the folder for the pictures (xvfb_dialogs.sh runs it under a virtual X
// server); skipped otherwise.
#include <cstdint>
#include <limits>

#include "GraphFrameFixture.h"
#include "app/tests/ScreenshotTest.h"
#include "document/ui/CGVantrelSheetRoot.h"
#include "document/ui/CVantrelViewBase.h"
#include "platform/gui/CommandRouter.h"
#include "platform/gui/TextMeasurer.h"
#include "trend/CGNgSData.h"

namespace graph_frame_test {
namespace {

class SheetViewScreenshotTest : public GraphFrameFixture<vt_test::ScreenshotTest> {};

TEST_F(SheetViewScreenshotTest, WidestNegativeValuesReadWhole) {
  recgen::NewerFile m = store_test::RecordingFile(1, 1, 40, store_test::kBaseMs, 1000);
  const int16_t decimals[] = {0, 2, 4};
  m.channels.clear();
  recgen::NewerGroup group;
  group.number = 1;
  group.name = "Widest";
  for (int c = 0; c < 3; ++c) {
    recgen::NewerChannel channel;
    channel.number = int16_t(1 + c);
    channel.flags = 0x4;  // 32-bit values
    channel.tag = "CH" + std::to_string(101 + c);
    channel.unit = "bar";
    channel.decimals = decimals[c];
    channel.colour = 0x000000FFu << (8 * c);
    m.channels.push_back(channel);
    group.places[std::size_t(c)] = channel.number;
  }
  m.groups = {group};
  recgen::FillNewerRecords(m, 40);
  constexpr int64_t kWidest = std::numeric_limits<int32_t>::min();
  for (std::size_t r = 0; r < m.records.size(); ++r)
    for (int64_t& value : m.records[r].values) value = r % 2 ? kWidest : kWidest / 7;
  StoreRecording(m, "A.DAE");
  Frame().Widget()->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
  Show();
  CVantrelDoc* doc = OpenGraph(1, {1, 2, 3});
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(Frame().Router().Execute(ID_WINDOW_SHEET));
  CVantrelSheetView* view = nullptr;
  for (vt::View* v : doc->GetViews())
    if (auto* sheetView = dynamic_cast<CVantrelSheetView*>(v)) view = sheetView;
  ASSERT_NE(view, nullptr);
  FrameOf(view)->showMaximized();
  Show();

  // Each column holds its channel's widest value, measured in the font it is drawn in.
  CGNgSDigital* sheet = view->GetSheetRoot()->FindSheet();
  ASSERT_NE(sheet, nullptr);
  int columns = 0;
  for (CGCore* c = sheet->m_screen->GetFirstChild(); c; c = sheet->m_screen->NextChild(c)) {
    auto* column = static_cast<CGNgSData*>(c);
    std::string widest;
    column->FormatCellText(NGS_VALUE, CGNgSData::WidestValue(decimals[columns], false), &widest);
    const int text = vt::CurrentTextMeasurer().TextWidth(*column->CellFont(), widest);
    EXPECT_GE(column->FirstPartWidth(), 22 + 4 + text + 4) << widest;
    ++columns;
  }
  EXPECT_EQ(columns, 3);
  EXPECT_TRUE(SaveScreen("sheet_widest_negative.png"));
}

}  // namespace
}  // namespace graph_frame_test
