// Texts on screen that must not run into each other or be cut: the time axis's labels and its
// row of date box, title and division box in graph windows of many widths, the Y-axis numbers
// of sixteen axes in a strip too narrow to show them all, and the expanded mark notes beside a
// cursor's value box when the graph is zoomed out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gadget/CGRootMaster.h"
#include "platform/base/Numbers.h"
#include "platform/gui/Geometry.h"
#include "platform/gui/RecordingDc.h"
#include "platform/gui/TextMeasurer.h"
#include "trend/CGGraphCursor.h"
#include "trend/CGNgCursorValue.h"
#include "trend/CGNgLegendList.h"
#include "trend/CGNgMark.h"
#include "trend/CGNgMarkNote.h"
#include "trend/CGNgYAxisManager.h"
#include "trend/testing/FakeNgChannel.h"
#include "trend/tests/GraphTestEnv.h"
#include "trend/tests/TrendPanelEnv.h"

namespace {

// The columns a drawn text covers, by its alignment; blanks that pad a number show nothing.
struct Span {
  int left, right;
  std::string text;
};

Span SpanOf(vt::RecordingDc& dc, const vt::DcRecord& r) {
  CGFont* font = GetSharedFont(r.fontHeight, 0, 0);
  const vt::Font* old = dc.SelectFont(font ? font->GetFont() : nullptr);
  const size_t shown = r.text.find_first_not_of(' ');
  const int cx = shown == std::string::npos ? 0 : dc.GetTextExtent(r.text.substr(shown)).cx;
  dc.SelectFont(old);
  const int x = r.points[0].x;
  const uint32_t horizontal = r.textAlign & vt::kTaCenter;
  if (horizontal == vt::kTaCenter) return {x - cx / 2, x - cx / 2 + cx, r.text};
  if (horizontal == vt::kTaRight) return {x - cx, x, r.text};
  return {x, x + cx, r.text};
}

bool Overlap(const Span& a, const Span& b) { return a.left < b.right && b.left < a.right; }

class LabelPlacementTest : public trend_test::PanelEnv {
 protected:
  // Sixteen shown axes of 0 .. 1000 with numbers, named CH001 .. CH016, in the unit given.
  void SetSixteenAxes(const char* unit) {
    std::vector<SNgAxisSetting> records(16);
    for (int i = 0; i < 16; ++i) {
      SNgAxisSetting& r = records[size_t(i)];
      r.shown = 1, r.labelMode = 2, r.scaleMinimum = 0, r.scaleMaximum = 1000, r.colour = 0x02FFFFFF;
      std::snprintf(r.name, sizeof r.name, "CH%03d", i + 1);
      std::strcpy(r.unit, unit);
    }
    manager->SetAxes(records.data(), 16);
  }
};

}  // namespace

// Window > Tile makes graph windows a few hundred pixels wide; at ten seconds per division the
// labels are as wide as a division or wider.
TEST_F(LabelPlacementTest, NoTwoTimeTextsOverlapAndNoneIsCutAtAnyWidth) {
  root->SetBounds(0, 0, 1000, 500);
  Bind(2, 4000);
  CGNgTAxis* axis = panel->m_graph->m_timeAxis;
  const struct {
    int width;  // of the trend panel
    int pixelsPerDivision;
  } cases[] = {{1000, 120}, {900, 30}, {700, 40}, {600, 25}, {520, 60}, {460, 30}, {420, 18}, {400, 45}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width << ", division " << c.pixelsPerDivision << " px");
    panel->SetBounds(0, 0, c.width, 500);
    panel->LayoutTree();
    axis->m_division = 10;
    const int plot = panel->m_graph->m_screen->Rect().Width();
    ASSERT_GT(plot, 40);
    panel->SetVisibleRange(At(123), At(123 + 10.0 * plot / c.pixelsPerDivision));
    panel->LayoutTree();
    vt::RecordingDc dc(1000, 500);
    axis->Paint(&dc);

    vt::Rect a, legend;
    axis->GetAbsoluteRect(&a);
    panel->m_graph->m_legend->GetAbsoluteRect(&legend);
    std::map<int, std::vector<Span>> rows;  // by the text's y: the labels, then the boxes and title
    vt::Rect room;
    for (const vt::DcRecord& r : dc.RecordsOf(vt::DcOp::TextOut)) {
      ASSERT_TRUE(r.clip.has_value());
      room = *r.clip;
      room.right = std::min(room.right, legend.left);
      rows[r.points[0].y].push_back(SpanOf(dc, r));
    }
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FALSE(rows.begin()->second.empty()) << "no label left at all";
    for (const auto& [y, spans] : rows) {
      for (size_t i = 0; i < spans.size(); ++i) {
        EXPECT_GE(spans[i].left, room.left) << spans[i].text << " is cut on the left";
        EXPECT_LE(spans[i].right, room.right) << spans[i].text << " is cut on the right";
        for (size_t j = 0; j < i; ++j)
          EXPECT_FALSE(Overlap(spans[i], spans[j])) << spans[j].text << " and " << spans[i].text;
      }
    }
  }
}

TEST_F(LabelPlacementTest, YAxisNumbersOfSixteenAxesAreWholeOrLeftOut) {
  root->SetBounds(0, 0, 1000, 500);
  Bind(16, 100);
  SetSixteenAxes("kPa");
  for (int layout : {AXIS_FULL, AXIS_SLIDING}) {
    SCOPED_TRACE(layout);
    manager->SetLayout(layout);
    panel->LayoutTree();
    panel->LayoutTree();  // columns settle from the previous pass
    vt::RecordingDc dc(1000, 500);
    manager->Paint(&dc);
    int thousands = 0;
    for (const vt::DcRecord& r : dc.RecordsOf(vt::DcOp::TextOut)) {
      ASSERT_TRUE(r.clip.has_value());
      // A number ends at its x; a title turned upwards stands left of its x by its height.
      const Span s =
          r.escapement == 0 ? SpanOf(dc, r) : Span{r.points[0].x - r.fontHeight, r.points[0].x, r.text};
      EXPECT_GE(s.left, r.clip->left) << s.text << " at " << r.points[0].x << " is cut";
      EXPECT_LE(s.right, r.clip->right) << s.text << " is cut";
      thousands += r.text == "1000";
    }
    EXPECT_GE(thousands, 2);  // the axes in view still show their numbers
  }
}

namespace {

// A fixed advance for each character, counting the texts it is asked to measure.
class CountingMeasurer final : public vt::TextMeasurer {
 public:
  explicit CountingMeasurer(int advance) : advance_(advance) {}
  int32_t TextWidth(const vt::Font&, std::string_view utf8) const override {
    ++asked_[std::string(utf8)];
    return advance_ * int32_t(utf8.size());
  }
  int Asked(const std::string& text) const {
    const auto it = asked_.find(text);
    return it == asked_.end() ? 0 : it->second;
  }
  void Forget() { asked_.clear(); }

 private:
  int advance_;
  mutable std::map<std::string, int> asked_;
};

}  // namespace

// Whether a number fits the view is asked at every paint: its width is measured once for each
// text, measurer (or font) and scale, so a paint again, after a layout pass, measures only the
// numbers it draws; after the measurer changes, the numbers are measured anew and those that no
// longer fit are left out rather than cut.
TEST_F(LabelPlacementTest, YAxisNumbersAreMeasuredOnceAndAgainWhenTheMeasurerChanges) {
  root->SetBounds(0, 0, 1000, 500);
  Bind(16, 100);
  SetSixteenAxes("");
  manager->SetLayout(AXIS_SLIDING);
  panel->LayoutTree();
  panel->LayoutTree();
  auto count = [](const vt::RecordingDc& dc, const std::string& text) {
    int n = 0;
    for (const vt::DcRecord& r : dc.RecordsOf(vt::DcOp::TextOut)) n += r.text == text;
    return n;
  };

  auto narrow = std::make_shared<CountingMeasurer>(6);
  vt::ScopedTextMeasurer scopedNarrow(narrow);
  vt::RecordingDc first(1000, 500);
  manager->Paint(&first);
  ASSERT_GT(narrow->Asked("1000"), count(first, "1000"));  // the view's test measured it
  narrow->Forget();
  panel->LayoutTree();  // works the label formats out again, as every zoom step does
  vt::RecordingDc again(1000, 500);
  manager->Paint(&again);
  ASSERT_GE(count(again, "1000"), 2);
  EXPECT_EQ(narrow->Asked("1000"), count(again, "1000"));  // only to place the numbers drawn

  auto wide = std::make_shared<CountingMeasurer>(40);
  vt::ScopedTextMeasurer scopedWide(wide);
  vt::RecordingDc widened(1000, 500);
  manager->Paint(&widened);
  EXPECT_LT(count(widened, "1000"), count(again, "1000"));
  for (const vt::DcRecord& r : widened.RecordsOf(vt::DcOp::TextOut)) {
    if (r.escapement != 0) continue;
    const Span s = SpanOf(widened, r);
    EXPECT_GE(s.left, r.clip->left) << s.text << " at " << r.points[0].x << " is cut";
    EXPECT_LE(s.right, r.clip->right) << s.text << " is cut";
  }
}

namespace {

class NotePlacementTest : public trend_test::GraphEnv {
 protected:
  void SetUp() override {
    GraphEnv::SetUp();
    channel.Fill(4000, [](int64_t) { return 50.0; });  // the middle of the 0 .. 100 axis
    CGNgChannel* list[1] = {&channel};
    graph->SetChannels(1, list);
    SNgChannelSetting b;
    b.shown = 1, b.channelIndex = 0, b.colour = 0x0000FF;
    graph->m_screen->SetTraces(1, &b);
    graph->SetDataRange(channel.start, channel.TimeOf(3999));
    // Zoomed out: five seconds per pixel, so marks seconds apart share a few columns.
    graph->SetVisibleRange(channel.start, At(5 * 727));
  }
  PreciseTime At(double s) const { return PreciseTime::AddSeconds(channel.start, s); }
  SNgMarkData Mark(int id, double at, const char* title) const {
    SNgMarkData r;
    r.id = id, r.markKind = MARK_FLAG_RIGHT, r.time = At(at), r.colour = 0x00FF00;
    std::snprintf(r.label, sizeof r.label, "M%d", id);
    r.noteCount = 1;
    r.note.kind = 1, r.note.position = 1, r.note.value = 0.5;  // right of the line, mid-height
    std::strcpy(r.note.title, title);
    std::strcpy(r.note.comment, "recorder message");
    return r;
  }
  vt_test::FakeNgChannel channel;
};

}  // namespace

TEST_F(NotePlacementTest, ExpandedNotesNeverCoverEachOtherOrTheValueBox) {
  const SNgMarkData marks[3] = {Mark(1, 1000, "first"), Mark(2, 1010, "second"), Mark(3, 1030, "third")};
  graph->m_marks->SetMarks(3, marks);
  CGNgGraphCursor* cursor = graph->m_screen->m_cursor;
  const struct {
    const char* what;
    int valueMode;
    double cursorAt;
  } cases[] = {{"no value box", 0, 1000}, {"value box at the marks", 1, 995}, {"value box far off", 1, 3000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cursor->m_valueMode = c.valueMode;
    cursor->SetCursorTimes(At(c.cursorAt), At(c.cursorAt));
    graph->LayoutTree();
    vt::RecordingDc dc(800, 400);
    graph->Paint(&dc);
    graph->LayoutTree();  // the notes' heights are known from the first drawing
    dc.Clear();
    graph->Paint(&dc);

    std::vector<vt::Rect> drawn;  // value boxes, then notes, each found by its text
    std::vector<std::string> texts;
    for (const vt::DcRecord& r : dc.RecordsOf(vt::DcOp::TextOut)) texts.push_back(r.text);
    auto has = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
    if (has("Val:")) {
      vt::Rect box;
      cursor->GetValueBox(0)->GetAbsoluteRect(&box);
      drawn.push_back(box);
    }
    EXPECT_EQ(has("Val:"), c.valueMode == 1);
    int notes = 0;
    for (int id = 1; id <= 3; ++id) {
      auto* note = static_cast<CGNgMarkNote*>(
          graph->m_marks->FindMark(id)->GetFirstChildOfClass(GCLASS(CGNgMarkNote)));
      if (!has(note->m_title)) continue;
      ++notes;
      vt::Rect r;
      note->GetAbsoluteRect(&r);
      ASSERT_GT(r.Height(), 20);
      for (const vt::Rect& other : drawn) EXPECT_FALSE(vt::RectsOverlap(r, other)) << note->m_title;
      drawn.push_back(r);
    }
    EXPECT_EQ(notes > 0, c.cursorAt != 995);  // a note with room is drawn; the box at the marks covers all
  }
}

// A strip of several axes at its first width (200 pixels, narrower than its columns): the
// axes next to the plot are in view, and each of them shows its title whole, the first
// axis's too; every title drawn lies inside the strip's view.
TEST_F(LabelPlacementTest, EveryAxisInViewShowsItsWholeTitle) {
  root->SetBounds(0, 0, 1000, 500);
  struct Case {
    int axes, layout;
    const char* unit;
    double firstMaximum;  // the first axis's scale; the others run 0 .. 100
  } cases[] = {
      {2, AXIS_SLIDING, "bar", 100}, {4, AXIS_SLIDING, "bar", 100}, {4, AXIS_FULL, "bar", 100},
      {4, AXIS_AUTO, "bar", 100},    {3, AXIS_SLIDING, "", 100},    {6, AXIS_FREE, "degC", 100},
      {4, AXIS_SLIDING, "bar", 1e7}, {4, AXIS_SLIDING, "bar", 0.5}, {2, AXIS_FULL, "kPa", 1e7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.axes << " axes, layout " << c.layout << ", unit " << c.unit);
    Bind(c.axes, 100);
    std::vector<SNgAxisSetting> records(static_cast<size_t>(c.axes));
    for (int i = 0; i < c.axes; ++i) {
      SNgAxisSetting& r = records[size_t(i)];
      r.shown = 1, r.labelMode = 2, r.scaleMinimum = 0, r.scaleMaximum = i ? 100 : c.firstMaximum;
      r.colour = 0x02FFFFFF;
      std::snprintf(r.name, sizeof r.name, "CH%d", 101 + i);
      std::strcpy(r.unit, c.unit);
    }
    manager->SetAxes(records.data(), c.axes);
    manager->SetLayout(c.layout);
    panel->SetStripWidth(200);
    panel->LayoutTree();
    panel->LayoutTree();  // columns settle from the previous pass
    vt::Rect view;
    ASSERT_TRUE(manager->GetVisibleRect(&view));
    vt::RecordingDc dc(1000, 500);
    manager->Paint(&dc);
    std::vector<std::string> titles;
    for (const vt::DcRecord& r : dc.RecordsOf(vt::DcOp::TextOut)) {
      if (r.escapement == 0) continue;
      titles.push_back(r.text);
      // A title turned upwards stands left of its x by its height.
      EXPECT_GE(r.points[0].x - r.fontHeight, view.left) << r.text << " is cut";
      EXPECT_LE(r.points[0].x, view.right) << r.text << " is cut";
    }
    for (int i = 0; i < c.axes; ++i) {
      const CGNgYAxis* axis = manager->GetAxis(i);
      vt::Rect a;
      axis->GetAbsoluteRect(&a);
      if (a.left < view.left || a.right > view.right) continue;  // not wholly in view
      const std::string title =
          vt::FormatC("CH%d", 101 + i) + (*c.unit ? "[" + std::string(c.unit) + "]" : "");
      EXPECT_NE(std::find(titles.begin(), titles.end(), title), titles.end()) << title << " is missing";
    }
    EXPECT_FALSE(titles.empty());
  }
}

// A note beside a mark near the plot's edge, on the side of the edge: cut there it would read as
// another text ("step 36 re"), so it is drawn whole inside the plot or left out, as the flags
// are; a note with room is drawn.
TEST_F(NotePlacementTest, ANoteAtThePlotsEdgeIsDrawnWholeOrLeftOut) {
  vt::Rect plot;
  ASSERT_TRUE(graph->m_marks->GetVisibleRect(&plot));
  const struct {
    const char* what;
    double at;
    int position;  // 1 right of the line, 0 left of it
    bool drawn;
  } cases[] = {
      {"right of a mark at the right edge", 5 * 727 - 10, 1, false},
      {"left of a mark at the right edge", 5 * 727 - 10, 0, true},
      {"right of a mark in the middle", 1500, 1, true},
      {"left of a mark at the left edge", 10, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SNgMarkData mark = Mark(1, c.at, "step 36 reached");
    mark.note.position = c.position;
    graph->m_marks->SetMarks(1, &mark);
    vt::RecordingDc dc(800, 400);
    for (int pass = 0; pass < 2; ++pass) {  // the note's size is known from the first drawing
      graph->LayoutTree();
      dc.Clear();
      graph->Paint(&dc);
    }
    auto* note =
        static_cast<CGNgMarkNote*>(graph->m_marks->FindMark(1)->GetFirstChildOfClass(GCLASS(CGNgMarkNote)));
    ASSERT_NE(note, nullptr);
    bool shown = false;
    for (const vt::DcRecord& r : dc.RecordsOf(vt::DcOp::TextOut)) shown |= r.text.rfind("step", 0) == 0;
    EXPECT_EQ(shown, c.drawn);
    if (!shown) continue;
    vt::Rect r;
    note->GetAbsoluteRect(&r);
    EXPECT_GE(r.left, plot.left);
    EXPECT_LE(r.right, plot.right);
  }
}
