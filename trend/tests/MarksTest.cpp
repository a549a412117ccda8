// Marks and their notes: records in and out (bounded copies, cut texts, the caller's capacity),
// visibility at the edges of the shown range, anchors and flag shapes, the front order, the
// pooled double-click handlers, the note wrap, positions, heights, toggles and drag clamps.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gadget/GPools.h"
#include "platform/gui/Font.h"
#include "platform/gui/Geometry.h"
#include "platform/gui/RecordingDc.h"
#include "platform/gui/TextMeasurer.h"
#include "trend/CGNgMark.h"
#include "trend/CGNgMarkNote.h"
#include "trend/MarkFields.h"
#include "trend/RecordBytes.h"
#include "trend/tests/GraphTestEnv.h"

namespace {

int g_markEvents = 0, g_noteEvents = 0, g_otherEvents = 0;
void CountMark(CGPrimitive*, int, int) { ++g_markEvents; }
void CountNote(CGPrimitive*, int, int) { ++g_noteEvents; }
void CountOther(CGPrimitive*, int, int) { ++g_otherEvents; }
// What the graph window does with a mark brought to the front: it links it as the first child.
void LinkFirst(CGPrimitive* mark, int, int) {
  CGCore* parent = mark->GetParent();
  mark->Detach();
  mark->LinkAsFirstChild(parent);
}

const PreciseTime kStart{1000000000, 0};

class MarksTest : public trend_test::GraphEnv {
 protected:
  void SetUp() override {
    GraphEnv::SetUp();
    marks = graph->m_marks;
    ASSERT_NE(marks, nullptr);
    graph->SetVisibleRange(kStart, At(727));  // one second per pixel
    g_markEvents = g_noteEvents = g_otherEvents = 0;
    NgMarkEventHook = CountMark;
    NgMarkNoteEventHook = CountNote;
  }
  void TearDown() override {
    NgMarkEventHook = NgMarkNoteEventHook = NgMarkFrontHook = nullptr;
    GraphEnv::TearDown();
  }
  static PreciseTime At(double s) { return PreciseTime::AddSeconds(kStart, s); }
  static SNgMarkData Record(int id, int shape, double at, const char* label, uint32_t colour) {
    SNgMarkData r;
    r.id = id, r.markKind = shape, r.time = At(at), r.colour = colour;
    std::strncpy(r.label, label, sizeof r.label - 1);
    return r;
  }
  static SNgMarkData WithNote(SNgMarkData r, int kind, int position, double value, const char* comment) {
    r.noteCount = 1;
    r.note.kind = int16_t(kind), r.note.position = position, r.note.value = value;
    std::strcpy(r.note.title, "Title");
    std::strncpy(r.note.comment, comment, sizeof r.note.comment - 1);
    return r;
  }
  CGNgMarkNote* NoteOf(int id) {
    return static_cast<CGNgMarkNote*>(marks->FindMark(id)->GetFirstChildOfClass(GCLASS(CGNgMarkNote)));
  }
  int X(double s) const { return graph->m_timeAxis->TimeToX(At(s)); }
  // The marks printed onto an 800 x 400 page at this scale, as a print job lays them out; the
  // print scale stays set (the caller puts it back).
  void PrintMarksAtScale(int scale) {
    g_printScale = scale;
    graph->SetPrintBounds(0, 0, 800 * scale, 400 * scale);
    graph->ScalePrintRects(scale);
    vt::RecordingDc page(800 * scale, 400 * scale);
    marks->PrintTree(&page, 0);
  }

  CGNgMarkManager* marks = nullptr;
};

}  // namespace

TEST_F(MarksTest, RecordsRoundTripWithinTheCallersCapacity) {
  SNgMarkData in[2] = {Record(7, MARK_FLAG_LEFT, 100, "", 0x0000FF),
                       WithNote(Record(9, MARK_PENNANT, 200, "P", 0x00FF00), 1, -30, 0.25, "text")};
  in[0].groupMask = 0x1234567800000042ull;
  std::memset(in[0].label, 'x', sizeof in[0].label);  // no terminator: read bounded
  marks->SetMarks(2, in);
  marks->FindMark(7)->SetText(
      "\xC3\xA9"
      "abcdefghijklmnopqrst");  // longer than 15 bytes, starts with two bytes

  SNgMarkData out[3];
  int count = 0;
  EXPECT_EQ(marks->GetMarks(&count, out, 1), 1);  // never more than the caller's array holds
  EXPECT_EQ(count, 2);
  EXPECT_EQ(marks->GetMarks(&count, out, 3), 2);
  EXPECT_EQ(out[0].id, 7);
  EXPECT_EQ(out[0].groupMask, 0x1234567800000042ull);
  EXPECT_STREQ(out[0].label,
               "\xC3\xA9"
               "abcdefghijklm");  // 15 bytes
  EXPECT_EQ(out[0].noteCount, 0);
  EXPECT_EQ(out[1].markKind, MARK_PENNANT);
  EXPECT_EQ(out[1].time, At(200));
  EXPECT_EQ(out[1].noteCount, 1);
  EXPECT_EQ(out[1].note.kind, 1);
  EXPECT_EQ(out[1].note.position, -30);  // stored as -130, given back as -30
  EXPECT_EQ(NoteOf(9)->m_position, -130);
  EXPECT_EQ(out[1].note.value, 0.25);
  EXPECT_STREQ(out[1].note.comment, "text");

  marks->UpdateMark(9, Record(9, MARK_FLAG_RIGHT, 300, "Q", 0x00FF00));  // notes are kept
  marks->DeleteMark(7);
  marks->DeleteMark(12345);  // unknown: nothing
  EXPECT_EQ(marks->GetMarks(&count, out, 3), 1);
  EXPECT_EQ(out[0].markKind, MARK_FLAG_RIGHT);
  EXPECT_EQ(out[0].noteCount, 1);
  marks->SetMarks(0, nullptr);
  EXPECT_EQ(marks->CountChildren(), 0);
  EXPECT_EQ(marks->m_markCount, 0);
}

// A mark taken by its fields (texts viewed where their holder keeps them, cut by the field
// views) is the mark its record gives, the record's texts written as the fields' writer writes
// them: cut without splitting a character, read up to a NUL, the note's fields only with a note.
TEST_F(MarksTest, AMarkTakenByItsFieldsIsTheMarkItsRecordGives) {
  const std::string longComment(300, 'c');
  struct Case {
    const char* what;
    std::string label, title, comment;
    int noteCount;
  };
  const Case cases[] = {
      {"plain", "Message", "Message", "Valve 0000001 checked by the shift", 1},
      {"a label cut before a two-byte character", "abcdefghijklmn\xC3\xA9z", "T", "c", 1},
      {"a comment longer than its field", "L", "T", longComment, 1},
      {"a comment cut at its NUL", "L", "T", std::string("before\0after", 12), 1},
      {"no note: its fields are left out", "L", "Title", "comment", 0},
      {"more notes than a record carries", "L", "T", "c", 3},
      {"empty texts", "", "", "", 1},
  };
  auto same = [](const SNgMarkData& a, const SNgMarkData& b) {
    return a.id == b.id && a.markKind == b.markKind && a.groupMask == b.groupMask && a.time == b.time &&
           std::string_view(a.label) == b.label && a.colour == b.colour && a.noteCount == b.noteCount &&
           a.note.kind == b.note.kind && a.note.position == b.note.position && a.note.value == b.note.value &&
           std::string_view(a.note.title) == b.note.title &&
           std::string_view(a.note.comment) == b.note.comment;
  };
  for (const Case& c : cases) {
    vt::MarkFields fields;
    fields.id = 41, fields.markKind = MARK_FLAG_CENTRE, fields.groupMask = 0x8000000000000005ull;
    fields.time = At(10), fields.colour = 0x123456, fields.noteCount = c.noteCount;
    fields.noteKind = 1, fields.notePosition = 12, fields.noteValue = 0.75;
    // The record as a holder of the texts wrote it before it could hand its fields.
    SNgMarkData written;
    written.id = fields.id, written.markKind = fields.markKind, written.groupMask = fields.groupMask;
    written.time = fields.time, written.colour = fields.colour, written.noteCount = fields.noteCount;
    written.note.kind = fields.noteKind, written.note.position = fields.notePosition;
    written.note.value = fields.noteValue;
    vt::CopyTextField(written.label, sizeof written.label, c.label);
    vt::CopyTextField(written.note.title, sizeof written.note.title, c.title);
    vt::CopyTextField(written.note.comment, sizeof written.note.comment, c.comment);
    SNgMarkData converted;
    vt::MarkFields uncut = fields;
    uncut.label = c.label, uncut.title = c.title, uncut.comment = c.comment;
    vt::MarkFieldsToRecord(uncut, &converted);
    EXPECT_TRUE(same(converted, written)) << c.what;

    marks->SetMarks(0, nullptr);
    marks->AddMarkFromRecord(written);
    SNgMarkData byRecord, byFields;
    int count = 0;
    ASSERT_EQ(marks->GetMarks(&count, &byRecord, 1), 1) << c.what;
    marks->SetMarks(0, nullptr);
    fields.label = vt::LabelFieldView(c.label);
    fields.title = vt::TitleFieldView(c.title);
    fields.comment = vt::CommentFieldView(c.comment);
    marks->AddMarkFromFields(fields);
    ASSERT_EQ(marks->GetMarks(&count, &byFields, 1), 1) << c.what;
    EXPECT_TRUE(same(byFields, byRecord)) << c.what;
    SNgMarkData again;
    vt::MarkFieldsToRecord(vt::MarkFieldsOf(byFields), &again);
    EXPECT_TRUE(same(again, byFields)) << c.what;
  }
  EXPECT_EQ(vt::LabelFieldView("abcdefghijklmn\xC3\xA9z"), "abcdefghijklmn");
  EXPECT_EQ(vt::CommentFieldView(std::string("before\0after", 12)), "before");
}

TEST_F(MarksTest, VisibleFromTheShownStartToTheShownEnd) {
  const SNgMarkData in[4] = {Record(1, 1, 0, "a", 1), Record(2, 1, -0.0001, "b", 2),
                             Record(3, 1, 727, "c", 3), Record(4, 1, 727.0001, "d", 4)};
  marks->SetMarks(4, in);
  graph->LayoutTree();
  EXPECT_EQ(marks->FindMark(1)->GetStyle(), 3);
  EXPECT_EQ(marks->FindMark(2)->GetStyle(), 0);
  EXPECT_EQ(marks->FindMark(3)->GetStyle(), 3);
  EXPECT_EQ(marks->FindMark(4)->GetStyle(), 0);
  vt::RecordingDc dc(800, 400);
  marks->DrawMarkLines(&dc, 28, 357);
  const std::vector<vt::DcRecord> lines = dc.RecordsOf(vt::DcOp::LineTo);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].points[0], (vt::Point{X(727), 28}));  // the last child first
  EXPECT_EQ(lines[1].points[1], (vt::Point{X(0), 357}));
}

TEST_F(MarksTest, FlagShapesAtTheAnchor) {
  vt::RecordingDc dc(800, 400);
  const SNgMarkData first = Record(1, MARK_FLAG_LEFT, 100, "ab", 0x00123456);
  marks->SetMarks(1, &first);
  marks->FindMark(1)->Draw(&dc);
  const int w = 2 * 7 + 6, h = marks->FindMark(1)->Rect().Height();  // label extent + (6, 5)
  EXPECT_EQ(h, 14 + 5);  // the font's height is the height it was asked for
  struct Case {
    int shape;
    std::vector<vt::Point> points;  // relative to the anchor
    uint32_t align;
    bool label;
  };
  const Case cases[] = {
      {MARK_FLAG_LEFT, {{-w + 1, -h + 1}, {-w + 1, -3}, {-3, -3}, {0, 0}, {0, -h + 1}}, vt::kTaRight, true},
      {MARK_FLAG_RIGHT, {{0, -h + 1}, {0, 0}, {3, -3}, {w - 1, -3}, {w - 1, -h + 1}}, vt::kTaLeft, true},
      {MARK_FLAG_CENTRE,
       {{-w / 2, -h + 1}, {-w / 2, -3}, {-3, -3}, {0, 0}, {3, -3}, {w / 2, -3}, {w / 2, -h + 1}},
       vt::kTaCenter,
       true},
      {MARK_PENNANT, {{0, -h + 1}, {0, 0}, {w / 2, -h / 2}, {w - 1, -h / 2}, {w - 1, -h + 1}}, 0, false},
      {5, {}, 0, false},
  };
  for (const Case& c : cases) {
    const SNgMarkData r = Record(1, c.shape, 100, "ab", 0x00123456);
    marks->SetMarks(1, &r);
    CGNgMark* mark = marks->FindMark(1);
    dc.Clear();
    mark->Draw(&dc);
    const vt::Point a{X(100), 10 + h - 1};  // the strip's bottom row at the mark's time
    vt::Point anchor;
    ASSERT_TRUE(mark->GetAnchor(&anchor));
    EXPECT_EQ(anchor, a);
    const std::vector<vt::DcRecord> polygons = dc.RecordsOf(vt::DcOp::Polygon);
    const std::vector<vt::DcRecord> texts = dc.RecordsOf(vt::DcOp::TextOut);
    if (c.points.empty()) {
      EXPECT_TRUE(polygons.empty());
      EXPECT_TRUE(mark->HitTest(mark->Rect().left + 1, mark->Rect().top + 1, 3));  // still hit
      continue;
    }
    ASSERT_EQ(polygons.size(), 1u) << c.shape;
    ASSERT_EQ(polygons[0].points.size(), c.points.size());
    for (size_t i = 0; i < c.points.size(); ++i)
      EXPECT_EQ(polygons[0].points[i], (vt::Point{a.x + c.points[i].x, a.y + c.points[i].y}))
          << c.shape << " " << i;
    ASSERT_EQ(texts.size(), c.label ? 1u : 0u);
    if (c.label) {
      EXPECT_EQ(texts[0].textAlign, c.align | vt::kTaBottom);
    }
    graph->LayoutTree();  // the flag moves so that it touches the line
    vt::Rect abs;
    mark->GetAbsoluteRect(&abs);
    EXPECT_EQ(abs.bottom - 1, a.y);
  }
}

TEST_F(MarksTest, FrontMarkIsDrawnOnTopAndHitFirst) {
  const SNgMarkData in[2] = {Record(1, MARK_FLAG_RIGHT, 100, "one", 0x000001),
                             Record(2, MARK_FLAG_RIGHT, 100, "two", 0x000002)};
  marks->SetMarks(2, in);
  graph->LayoutTree();
  vt::RecordingDc dc(800, 400);
  auto top = [&] {
    dc.Clear();
    marks->Paint(&dc);
    return dc.RecordsOf(vt::DcOp::Polygon).back().color;
  };
  auto hit = [&] {
    const vt::Rect r = marks->FindMark(1)->Rect();
    return marks->ActiveChildFromPoint(r.left + 2, r.top + 10 + 2)->GetId();
  };
  EXPECT_EQ(top(), 0x000001u);  // the first child lies on top
  EXPECT_EQ(hit(), 1);
  NgMarkFrontHook = LinkFirst;
  marks->FindMark(2)->OnLButtonUp(4, 0, 0);  // Shift release over mark 2
  EXPECT_EQ(top(), 0x000002u);
  EXPECT_EQ(hit(), 2);

  // Without the hook a Shift release still lays the graph out again.
  NgMarkFrontHook = nullptr;
  graph->SetVisibleRange(At(200), At(927));
  marks->FindMark(2)->OnLButtonUp(4, 0, 0);
  EXPECT_EQ(marks->FindMark(1)->GetStyle(), 0);
}

// A flag's rectangle, which takes the presses, lies over the flag drawn from its first paint on,
// whichever side of its line the flag hangs: the size a gadget had before its label was measured
// must not leave the rectangle where a flag of that size would hang.
TEST_F(MarksTest, AFlagTakesPressesWhereItIsDrawnFromItsFirstPaint) {
  for (const int shape : {MARK_FLAG_LEFT, MARK_FLAG_RIGHT, MARK_FLAG_CENTRE}) {
    SCOPED_TRACE(shape);
    for (const char* label : {"Message", "a much longer label than that"}) {
      SCOPED_TRACE(label);
      const SNgMarkData in = Record(1, shape, 300, label, 7);
      marks->SetMarks(1, &in);
      graph->LayoutTree();
      vt::RecordingDc dc(800, 400);
      marks->Paint(&dc);
      const auto polygons = dc.RecordsOf(vt::DcOp::Polygon);
      ASSERT_EQ(polygons.size(), 1u);
      vt::Rect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
      for (const vt::Point& p : polygons[0].points)
        box = vt::Rect{std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x + 1),
                       std::max(box.bottom, p.y + 1)};
      vt::Rect taken;
      marks->FindMark(1)->GetAbsoluteRect(&taken);
      EXPECT_EQ(taken.left, box.left);
      EXPECT_EQ(taken.top, box.top);
      EXPECT_EQ(taken.bottom, box.bottom);
      // A centred flag of an even width reaches one column past its rectangle's right.
      EXPECT_GE(box.right, taken.right);
      EXPECT_LE(box.right, taken.right + 1);
    }
  }
}

// Flags that would overlap: the one in front (the first child, where a Shift release links a
// mark) is drawn whole; one that would lie over it is left out. Flags that touch or lie apart
// are all drawn, and a flag left out takes no room from the flags behind it.
TEST_F(MarksTest, AFlagThatWouldCoverOneInFrontIsLeftOut) {
  vt::RecordingDc dc(800, 400);
  const SNgMarkData probe = Record(1, MARK_FLAG_RIGHT, 100, "Message", 1);
  marks->SetMarks(1, &probe);
  marks->FindMark(1)->Draw(&dc);
  const int w = marks->FindMark(1)->Rect().Width();  // every flag below carries "Message"
  ASSERT_GT(w, 20);
  ASSERT_EQ(X(100 + w) - X(100), w);  // one second a pixel
  constexpr int L = MARK_FLAG_LEFT, R = MARK_FLAG_RIGHT, C = MARK_FLAG_CENTRE;
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> flags;  // shape and pixels right of the first; ids 1, 2, ...
    int raised;                              // the id Shift-released before drawing, 0 none
    std::vector<int> drawn;
  };
  const Case cases[] = {
      {"apart", {{R, 0}, {R, w + 20}}, 0, {1, 2}},
      {"touching", {{R, 0}, {R, w}}, 0, {1, 2}},
      {"one column over", {{R, 0}, {R, w - 1}}, 0, {1}},
      {"the same time", {{R, 0}, {R, 0}}, 0, {1}},
      {"the one behind brought to the front", {{R, 0}, {R, w - 1}}, 2, {2}},
      {"the one in front brought to the front", {{R, 0}, {R, w - 1}}, 1, {1}},
      {"a left-out flag takes no room", {{R, 0}, {R, w / 2}, {R, w}}, 0, {1, 3}},
      {"the middle one brought to the front", {{R, 0}, {R, w / 2}, {R, w}}, 2, {2}},
      {"left and right flags share the line", {{L, 0}, {R, 0}}, 0, {1}},
      {"left and right flags side by side", {{L, 0}, {R, 1}}, 0, {1, 2}},
      {"centred flags", {{C, 0}, {C, w - 2}, {C, 2 * w}}, 0, {1, 3}},
  };
  NgMarkFrontHook = LinkFirst;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<SNgMarkData> in;
    for (const auto& [shape, dx] : c.flags) {
      const int id = int(in.size()) + 1;
      in.push_back(Record(id, shape, 100 + dx, "Message", uint32_t(id)));
    }
    marks->SetMarks(int(in.size()), in.data());
    if (c.raised) marks->FindMark(c.raised)->OnLButtonUp(4, 0, 0);  // Shift release
    graph->LayoutTree();
    dc.Clear();
    marks->Paint(&dc);
    graph->LayoutTree();  // the flags' sizes are known from the first drawing
    dc.Clear();
    marks->Paint(&dc);

    std::vector<int> drawn;
    std::vector<vt::Rect> boxes;
    for (const vt::DcRecord& r : dc.RecordsOf(vt::DcOp::Polygon)) {
      drawn.push_back(int(r.color));
      vt::Rect box{r.points[0].x, r.points[0].y, r.points[0].x + 1, r.points[0].y + 1};
      for (const vt::Point& p : r.points)
        box = vt::Rect{std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x + 1),
                       std::max(box.bottom, p.y + 1)};
      for (const vt::Rect& other : boxes) EXPECT_FALSE(vt::RectsOverlap(box, other)) << r.color;
      boxes.push_back(box);
      // Drawn whole: the whole shape and its label, with nothing in front of it clipping it.
      ASSERT_TRUE(r.clip.has_value());
      EXPECT_EQ(vt::IntersectRects(*r.clip, box), box) << r.color;
    }
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, c.drawn);
    int labels = 0;
    for (const vt::DcRecord& r : dc.RecordsOf(vt::DcOp::TextOut)) labels += r.text == "Message";
    EXPECT_EQ(labels, int(c.drawn.size()));
    // Where a drawn flag lies a press reaches it, even over a flag left out; elsewhere in its
    // place the flag left out takes the press, so that it can be brought to the front.
    for (int id = 1; id <= int(in.size()); ++id) {
      const vt::Rect r = marks->FindMark(id)->Rect();
      for (int x = r.left; x < r.right; ++x) {
        int expected = id;
        for (int front : c.drawn)
          if (marks->FindMark(front)->Rect().Contains(vt::Point{x, r.top + 2})) expected = front;
        const CGPrimitive* hit = marks->ActiveChildFromPoint(x, r.top + 10 + 2);
        ASSERT_NE(hit, nullptr) << id << " at " << x;
        EXPECT_EQ(hit->GetId(), expected) << id << " at " << x;
      }
    }
  }
}

// A flag at the plot's left or right edge is drawn whole inside the plot or left out: a flag
// cut by the edge reads as another text ("essage" for "Message").
TEST_F(MarksTest, AFlagAtThePlotsEdgeIsDrawnWholeOrLeftOut) {
  vt::RecordingDc dc(800, 400);
  vt::Rect plot;
  ASSERT_TRUE(marks->GetVisibleRect(&plot));
  constexpr int L = MARK_FLAG_LEFT, R = MARK_FLAG_RIGHT, C = MARK_FLAG_CENTRE;
  const double end = 727;                 // the shown range's end, 63 pixels inside the plot's right edge
  const char* kLabel = "Burner started";  // its flag is wider than that
  struct Case {
    const char* what;
    int shape;
    double at;
    bool drawn;
  };
  const Case cases[] = {
      {"left flag at the left edge", L, 0, false},   {"centred flag at the left edge", C, 0, false},
      {"right flag at the left edge", R, 0, true},   {"right flag at the right edge", R, end, false},
      {"left flag at the right edge", L, end, true}, {"right flag inside", R, 300, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SNgMarkData in = Record(1, c.shape, c.at, kLabel, 1);
    marks->SetMarks(1, &in);
    for (int pass = 0; pass < 2; ++pass) {  // the flag's size is known from the first drawing
      graph->LayoutTree();
      dc.Clear();
      marks->Paint(&dc);
    }
    const auto polygons = dc.RecordsOf(vt::DcOp::Polygon);
    EXPECT_EQ(polygons.size(), c.drawn ? 1u : 0u);
    for (const vt::DcRecord& r : polygons)
      for (const vt::Point& p : r.points) {
        EXPECT_GE(p.x, plot.left);
        EXPECT_LE(p.x, plot.right);
      }
    int labels = 0;
    for (const vt::DcRecord& r : dc.RecordsOf(vt::DcOp::TextOut)) labels += r.text == kLabel;
    EXPECT_EQ(labels, c.drawn ? 1 : 0);
  }
}

// The picture itself: the strip of a small graph with a message flag in front and a user's flag
// and another message just behind it shows the front flag exactly as it looks alone, and none
// of the colours of the flags behind it; brought to the front, the user's flag shows whole.
TEST_F(MarksTest, TheFlagInFrontIsDrawnIntactOverTheStrip) {
  const vt::ColorRef front = 0x00C00000, user = 0x0000A000, other = 0x000000C0;
  const SNgMarkData alone = Record(1, MARK_FLAG_RIGHT, 300, "Message", front);
  const SNgMarkData crowd[3] = {alone, Record(2, MARK_FLAG_LEFT, 305, "check", user),
                                Record(3, MARK_FLAG_RIGHT, 308, "Message", other)};
  vt::Rect strip;
  marks->GetAbsoluteRect(&strip);
  strip.bottom = strip.top + 18;  // the flags' row above the plot
  auto render = [&](int count, const SNgMarkData* in, int raise) {
    marks->SetMarks(count, in);
    NgMarkFrontHook = LinkFirst;
    if (raise) marks->FindMark(raise)->OnLButtonUp(4, 0, 0);
    auto dc = std::make_unique<vt::RecordingDc>(800, 400);
    for (int i = 0; i < 2; ++i) {  // the second time with the flags' sizes known
      graph->LayoutTree();
      dc->FillSolidRect(vt::Rect{0, 0, 800, 400}, 0x00FFFFFF);
      graph->Paint(dc.get());
    }
    return dc;
  };
  auto flagOf = [&](int id) {
    vt::RecordingDc probe(10, 10);
    vt::Rect r;
    EXPECT_TRUE(marks->FindMark(id)->MeasureFlag(&probe, false, &r));
    return r;
  };
  auto same = [](vt::RecordingDc& a, vt::RecordingDc& b, const vt::Rect& r) {
    int differing = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        differing += a.Pixels().GetPixel(x, y) != b.Pixels().GetPixel(x, y);
    return differing;
  };
  auto count = [](vt::RecordingDc& dc, const vt::Rect& r, vt::ColorRef colour) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += (dc.Pixels().GetPixel(x, y) & 0xFFFFFF) == colour;
    return n;
  };

  auto lone = render(1, &alone, 0);
  // The flag without its tip's row, which is the plot's top row where every mark line starts.
  vt::Rect frontFlag = flagOf(1);
  --frontFlag.bottom;
  ASSERT_GT(count(*lone, frontFlag, front), 40);  // the outline and the label
  auto crowded = render(3, crowd, 0);
  EXPECT_EQ(flagOf(1).top, frontFlag.top);
  EXPECT_EQ(same(*lone, *crowded, frontFlag), 0);
  EXPECT_EQ(count(*crowded, strip, user), 0);
  EXPECT_EQ(count(*crowded, strip, other), 0);
  EXPECT_EQ(count(*crowded, strip, front), count(*lone, strip, front));

  // Shift-released, the user's flag comes to the front whole, as it looks alone; the message
  // it now covers is left out, the one clear of it drawn.
  auto lonely = render(1, &crowd[1], 0);
  vt::Rect userFlag = flagOf(2);
  --userFlag.bottom;
  auto raised = render(3, crowd, 2);
  EXPECT_EQ(flagOf(2).left, userFlag.left);
  EXPECT_GT(count(*raised, userFlag, user), 20);
  EXPECT_EQ(same(*lonely, *raised, userFlag), 0);
  EXPECT_EQ(count(*raised, strip, front), 0);
  EXPECT_GT(count(*raised, strip, other), 20);
}

// On paper the same rule: of open notes (and flags) that would overprint, the one in front
// prints whole, exactly as it prints alone, and the ones behind it are left out; a note clear of
// the others prints too.
TEST_F(MarksTest, PrintedNotesThatWouldOverprintLeaveTheFrontOneWhole) {
  auto note = [&](int id, double at, const char* title, const char* comment) {
    const std::string label = "M" + std::to_string(id);
    SNgMarkData r =
        WithNote(Record(id, MARK_FLAG_RIGHT, at, label.c_str(), uint32_t(id)), 1, 1, 0.5, comment);
    std::strcpy(r.note.title, title);
    return r;
  };
  const SNgMarkData crowd[3] = {note(1, 300, "first", "burner start at full load"),
                                note(2, 305, "second", "valve open and pressure rising"),
                                note(3, 600, "third", "operator check")};
  auto print = [&](int count, const SNgMarkData* in) {
    marks->SetMarks(count, in);
    graph->LayoutTree();
    vt::RecordingDc screen(800, 400);
    graph->Paint(&screen);
    g_printScale = 2;
    graph->SetPrintBounds(0, 0, 1600, 800);
    graph->ScalePrintRects(2);
    auto paper = std::make_unique<vt::RecordingDc>(1600, 800);
    marks->PrintTree(paper.get(), 0);
    return paper;
  };
  auto lone = print(1, crowd);
  vt::Rect front;
  NoteOf(1)->GetAbsolutePrintRect(&front);
  ASSERT_GT(front.Height(), 40);
  auto paper = print(3, crowd);
  vt::Rect again;
  NoteOf(1)->GetAbsolutePrintRect(&again);
  EXPECT_EQ(again, front);
  std::string printed;
  for (const vt::DcRecord& r : paper->RecordsOf(vt::DcOp::TextOut)) printed += "|" + r.text;
  printed += "|";
  for (const char* shown : {"|M1|", "|M3|", "|first|", "|third|", "operator"})
    EXPECT_NE(printed.find(shown), std::string::npos) << shown << " in " << printed;
  for (const char* left : {"|M2|", "second", "valve", "pressure", "rising"})
    EXPECT_EQ(printed.find(left), std::string::npos) << left << " in " << printed;
  int differing = 0;
  for (int y = front.top; y < front.bottom; ++y)
    for (int x = front.left; x < front.right; ++x)
      differing += lone->Pixels().GetPixel(x, y) != paper->Pixels().GetPixel(x, y);
  EXPECT_EQ(differing, 0);
  vt::Rect third;
  NoteOf(3)->GetAbsolutePrintRect(&third);
  EXPECT_FALSE(vt::RectsOverlap(front, third));
  EXPECT_FALSE(NoteOf(3)->m_crowded);
  EXPECT_TRUE(NoteOf(2)->m_crowded);
  g_printScale = 1;
}

TEST_F(MarksTest, DoubleClicksGoToTheHandlersGivenWhenFirstMade) {
  const SNgMarkData r = WithNote(Record(1, MARK_FLAG_RIGHT, 100, "m", 1), 1, 10, 0.5, "note");
  marks->SetMarks(1, &r);
  graph->LayoutTree();
  vt::RecordingDc dc(800, 400);
  marks->Paint(&dc);
  CGNgMark* mark = marks->FindMark(1);
  CGNgMarkNote* note = NoteOf(1);
  vt::Rect flag, balloon;
  mark->GetAbsoluteRect(&flag);
  note->GetAbsoluteRect(&balloon);
  graph->OnLButtonDblClk(0, flag.left + 2, flag.top + 2);
  EXPECT_EQ(g_markEvents, 1);
  graph->OnLButtonDblClk(0, balloon.left + 20, balloon.bottom - 3);
  EXPECT_EQ(g_noteEvents, 1);
  EXPECT_EQ(g_markEvents, 1);  // the point lies outside the flag

  // Released into the pool and taken again: the first handlers stay.
  NgMarkEventHook = NgMarkNoteEventHook = CountOther;
  marks->SetMarks(1, &r);
  graph->LayoutTree();
  marks->Paint(&dc);
  marks->FindMark(1)->GetAbsoluteRect(&flag);
  graph->OnLButtonDblClk(0, flag.left + 2, flag.top + 2);
  EXPECT_EQ(g_markEvents, 2);
  EXPECT_EQ(g_otherEvents, 0);
}

TEST_F(MarksTest, NoteWrapEndsLinesWhereTheWidthIsReachedAndKeepsCharacters) {
  vt::RecordingDc dc(10, 10);  // seven pixels a character
  struct Case {
    int width;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {100, "short", {"short"}},
      {100, "", {}},
      {30, "abcdefgh", {"abcde", "fgh"}},                                 // 35 reaches 30: the fifth stays
      {33, "abcd\xC3\xA9xy", {"abcd\xC3\xA9", "xy"}},                     // half of it (31) stays below 33
      {31, "abcd\xC3\xA9xy", {"abcd", "\xC3\xA9xy"}},                     // half of it reaches 31: next line
      {3, "ab", {"a", "b"}},                                              // one character each at least
      {3, "\xE6\x97\xA5\xE6\x9C\xAC", {"\xE6\x97\xA5", "\xE6\x9C\xAC"}},  // never split
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    vt::NgWrapText(&dc, nullptr, c.width, c.text, &lines);
    EXPECT_EQ(lines, c.lines) << c.width << " " << c.text;
  }
}

TEST_F(MarksTest, NoteWrapBreaksAtBlanksAndCutsOnlyAWordWiderThanTheNote) {
  vt::RecordingDc dc(10, 10);  // seven pixels a character; 30 is reached by the fifth
  struct Case {
    int width;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {30, "op ened now", {"op", "ened", "now"}},     // never "op en" / "ed no"
      {30, "abcd efgh", {"abcd", "efgh"}},            // the blank that reaches the width ends the line
      {30, "abcde fg", {"abcde", "fg"}},              // a blank just past the line starts none
      {30, "ab   cd ef", {"ab", "cd", "ef"}},         // runs of blanks are dropped at a break
      {30, "ab cdefghijk", {"ab", "cdefg", "hijk"}},  // a word wider than the note alone is cut
      {30, "abcdefgh ij", {"abcde", "fgh", "ij"}},    // ... and its rest wraps at the blank
      {30, "abc      ", {"abc"}},                     // trailing blanks make no empty line
      {31, "ab \xE6\x97\xA5\xE6\x9C\xAC", {"ab", "\xE6\x97\xA5\xE6\x9C\xAC"}},  // wide characters move whole
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    vt::NgWrapText(&dc, nullptr, c.width, c.text, &lines);
    EXPECT_EQ(lines, c.lines) << c.width << " " << c.text;
  }
}

TEST_F(MarksTest, NotePositionsHeightsAndTextColour) {
  SNgMarkData in[3] = {WithNote(Record(1, MARK_FLAG_RIGHT, 100, "a", 1), 1, 0, 0.5, "fits"),
                       WithNote(Record(2, MARK_FLAG_RIGHT, 300, "b", 1), 1, 1, 0.5, ""),
                       WithNote(Record(3, MARK_FLAG_RIGHT, 500, "c", 1), 0, 40, 0.5, "")};
  marks->SetMarks(3, in);
  graph->LayoutTree();
  vt::RecordingDc dc(800, 400);
  marks->Paint(&dc);
  vt::Point a;
  marks->FindMark(1)->GetAnchor(&a);
  vt::Rect r;
  NoteOf(1)->GetAbsoluteRect(&r);
  EXPECT_EQ(r.right, a.x);  // position 0: the right edge on the mark line
  EXPECT_EQ(NoteOf(1)->m_expandedHeight, 35);
  EXPECT_EQ(NoteOf(1)->m_lines.size(), 1u);
  marks->FindMark(2)->GetAnchor(&a);
  NoteOf(2)->GetAbsoluteRect(&r);
  EXPECT_EQ(r.left, a.x + 1);
  EXPECT_EQ(NoteOf(2)->m_expandedHeight, 21);
  marks->FindMark(3)->GetAnchor(&a);
  NoteOf(3)->GetAbsoluteRect(&r);
  EXPECT_EQ(r, (vt::Rect{a.x - 4, r.top, a.x + 5, r.top + 9}));  // collapsed: the icon on the line
  const int H = graph->m_screen->Rect().Height();
  EXPECT_EQ(r.top, a.y + 28 + int(0.5 * H) - 4);

  graph->SetBackColor(vt::ColorRef(128 | (128 << 8) | (128 << 16)));
  EXPECT_EQ(NoteOf(1)->m_textColour, 0x02FFFFFFu);
  graph->SetBackColor(vt::ColorRef(129 | (128 << 8) | (128 << 16)));
  EXPECT_EQ(NoteOf(1)->m_textColour, 0x02000000u);
}

TEST_F(MarksTest, NoteTogglesAndDragsWithinThePlot) {
  const SNgMarkData r = WithNote(Record(1, MARK_FLAG_RIGHT, 100, "m", 1), 1, 10, 0.5, "note");
  marks->SetMarks(1, &r);
  graph->LayoutTree();
  vt::RecordingDc dc(800, 400);
  marks->Paint(&dc);
  CGNgMarkNote* note = NoteOf(1);
  const int H = graph->m_screen->Rect().Height();
  vt::Rect b;
  note->GetAbsoluteRect(&b);
  // A press away from the button starts a drag and keeps the note open.
  graph->OnLButtonDown(0, b.left + 10, b.bottom - 3);
  EXPECT_EQ(note->m_state, 1);
  graph->OnMouseMove(0, b.left + 10, b.bottom + 5000);
  EXPECT_DOUBLE_EQ(note->m_value, 45.0 / H);
  graph->OnMouseMove(0, b.left + 10, b.bottom - 5000);
  EXPECT_EQ(note->m_value, 1.0);
  graph->OnMouseMove(0, b.left + 10, b.bottom - 3 + 10);
  EXPECT_DOUBLE_EQ(note->m_value, 0.5 - 10.0 / H);
  graph->OnLButtonUp(0, b.left + 10, b.bottom - 3 + 10);
  EXPECT_DOUBLE_EQ(note->m_dragStartValue, note->m_value);
  EXPECT_EQ(note->m_position, 10);  // never moved sideways

  marks->Paint(&dc);
  note->GetAbsoluteRect(&b);
  graph->OnLButtonDown(0, b.right - 6, b.top + 5);  // the button collapses it
  graph->OnLButtonUp(0, b.right - 6, b.top + 5);
  EXPECT_EQ(note->m_state, 0);
  note->GetAbsoluteRect(&b);
  EXPECT_EQ(b.Width(), 9);
  graph->OnLButtonDown(0, b.left + 4, b.top + 4);  // any press opens a collapsed note
  graph->OnLButtonUp(0, b.left + 4, b.top + 4);
  EXPECT_EQ(note->m_state, 1);
}

TEST_F(MarksTest, PrintsFlagsLinesAndOpenNotesAtThePrintAnchor) {
  const SNgMarkData in[2] = {WithNote(Record(1, MARK_FLAG_RIGHT, 100, "ab", 0x000001), 1, 10, 0.5, "note"),
                             WithNote(Record(2, MARK_FLAG_RIGHT, 300, "cd", 0x000002), 0, 10, 0.5, "closed")};
  marks->SetMarks(2, in);
  graph->LayoutTree();
  g_printScale = 2;  // as while printing
  graph->SetPrintBounds(0, 0, 1600, 800);
  graph->ScalePrintRects(2);
  vt::Point a;
  ASSERT_TRUE(marks->FindMark(1)->GetPrintAnchor(&a));
  EXPECT_EQ(a.x, graph->m_timeAxis->TimeToPrintX(At(100)));
  EXPECT_EQ(a.y, 20 + 2 * marks->FindMark(1)->Rect().Height() - 1);
  vt::RecordingDc dc(1600, 800);
  marks->PrintTree(&dc, 0);
  const std::vector<vt::DcRecord> polygons = dc.RecordsOf(vt::DcOp::Polygon);
  ASSERT_EQ(polygons.size(), 2u);
  EXPECT_EQ(polygons[1].points[1], a);  // the last child prints first: mark 2, then mark 1
  int titles = 0;
  for (const vt::DcRecord& r : dc.RecordsOf(vt::DcOp::TextOut)) titles += r.text == "Title";
  EXPECT_EQ(titles, 1);  // only the open note prints
  dc.Clear();
  marks->PrintMarkLines(&dc, 56, 714);
  EXPECT_EQ(dc.RecordsOf(vt::DcOp::LineTo).size(), 2u);
}

namespace {

// Widths that follow the font: a quarter of the font's height a byte. Counts what it is asked.
class FontMeasurer final : public vt::TextMeasurer {
 public:
  explicit FontMeasurer(int factor) : factor_(factor) {}
  int32_t TextWidth(const vt::Font& font, std::string_view utf8) const override {
    ++asked_[std::string(utf8)];
    return factor_ * int32_t(utf8.size()) * std::abs(font.Log().height) / 4;
  }
  int Asked(const std::string& text) const {
    const auto it = asked_.find(text);
    return it == asked_.end() ? 0 : it->second;
  }
  void Forget() { asked_.clear(); }

 private:
  int factor_;
  mutable std::map<std::string, int> asked_;
};

}  // namespace

// A crowded range arranges its flags at every paint: a label is measured once for its text,
// font and measurer, so a paint again asks only for the labels it draws; a label edited,
// another measurer, or the page's font at another scale is measured anew, and the flag takes
// the new width, on the screen and on paper.
TEST_F(MarksTest, FlagLabelsAreMeasuredOnceAndAgainWhenTextFontOrMeasurerChange) {
  auto narrow = std::make_shared<FontMeasurer>(1);
  vt::ScopedTextMeasurer scopedNarrow(narrow);
  // Two flags on one line (the one behind is left out) and one apart.
  const SNgMarkData in[3] = {Record(1, MARK_FLAG_RIGHT, 100, "Message", 1),
                             Record(2, MARK_FLAG_RIGHT, 100, "Message", 2),
                             Record(3, MARK_FLAG_RIGHT, 400, "Other", 3)};
  marks->SetMarks(3, in);
  vt::RecordingDc dc(800, 400);
  auto paint = [&] {
    graph->LayoutTree();
    dc.Clear();
    marks->Paint(&dc);
  };
  auto drawn = [&](const std::string& text) {
    int n = 0;
    for (const vt::DcRecord& r : dc.RecordsOf(vt::DcOp::TextOut)) n += r.text == text;
    return n;
  };
  paint();
  ASSERT_GE(narrow->Asked("Message"), 2);  // both flags were sized
  narrow->Forget();
  paint();
  ASSERT_EQ(drawn("Message"), 1);
  EXPECT_EQ(narrow->Asked("Message"), drawn("Message"));  // only to draw it
  EXPECT_EQ(narrow->Asked("Other"), drawn("Other"));
  // Width of a label on the screen's 14-pixel font, with its flag's margin.
  auto flagWidth = [](const char* label, int factor) {
    return factor * int(std::strlen(label)) * 14 / 4 + 6;
  };
  EXPECT_EQ(marks->FindMark(3)->Rect().Width(), flagWidth("Other", 1));

  SNgMarkData edited = in[2];
  std::strcpy(edited.label, "Other text");
  marks->UpdateMark(3, edited);
  paint();
  EXPECT_EQ(marks->FindMark(3)->Rect().Width(), flagWidth("Other text", 1));
  EXPECT_EQ(drawn("Other text"), 1);

  {
    auto wide = std::make_shared<FontMeasurer>(2);
    vt::ScopedTextMeasurer scopedWide(wide);
    paint();
    EXPECT_EQ(marks->FindMark(3)->Rect().Width(), flagWidth("Other text", 2));
    EXPECT_EQ(marks->FindMark(1)->Rect().Width(), flagWidth("Message", 2));
  }
  paint();
  EXPECT_EQ(marks->FindMark(3)->Rect().Width(), flagWidth("Other text", 1));

  for (int scale : {2, 3, 2}) {
    SCOPED_TRACE(scale);
    PrintMarksAtScale(scale);
    // The page's font is 12 pixels a scale; its margin 6 a scale.
    EXPECT_EQ(marks->FindMark(3)->PrintRect().Width(),
              int(std::strlen("Other text")) * 12 * scale / 4 + 6 * scale);
  }
  g_printScale = 1;
}

// A crowded column of open notes draws the one in front: only its comment is wrapped (a comment
// is measured a character at a time), and a paint again wraps none. A wrap kept is a fresh
// wrap's lines: after the comment is edited, under another measurer, and for the page.
TEST_F(MarksTest, OnlyTheNotesThatCanBeDrawnAreWrappedAndAWrapKeptIsNeverStale) {
  auto narrow = std::make_shared<FontMeasurer>(1);
  vt::ScopedTextMeasurer scopedNarrow(narrow);
  const char* comments[] = {"alpha burner one started at full load", "bravo burner two started",
                            "charlie burner three started", "delta fan stopped"};
  std::vector<SNgMarkData> in;
  for (int i = 0; i < 3; ++i)  // a pixel apart: each note covers the one before
    in.push_back(WithNote(Record(i + 1, MARK_FLAG_RIGHT, 100 + i, "m", 1), 1, 10, 0.5, comments[i]));
  in.push_back(WithNote(Record(4, MARK_FLAG_RIGHT, 500, "m", 1), 1, 10, 0.5, comments[3]));
  marks->SetMarks(int(in.size()), in.data());
  vt::RecordingDc dc(800, 400);
  auto paint = [&] {
    graph->LayoutTree();
    dc.Clear();
    marks->Paint(&dc);
  };
  // How often a start of the comment was measured other than to draw it: its wraps' work.
  auto wrapped = [&](const char* comment) {
    const std::string text(comment);
    int n = 0;
    for (size_t k = 1; k <= text.size(); ++k) {
      n += narrow->Asked(text.substr(0, k));
      for (const vt::DcRecord& r : dc.RecordsOf(vt::DcOp::TextOut)) n -= r.text == text.substr(0, k);
    }
    return n;
  };
  paint();
  std::vector<int> drawn;
  for (int id = 1; id <= 4; ++id)
    if (!NoteOf(id)->m_crowded) drawn.push_back(id);
  ASSERT_EQ(drawn, (std::vector<int>{1, 4}));  // the first made is in front
  EXPECT_GT(wrapped(comments[0]), 0);
  EXPECT_EQ(wrapped(comments[1]), 0) << "a note behind others was wrapped";
  EXPECT_EQ(wrapped(comments[2]), 0) << "a note behind others was wrapped";
  narrow->Forget();
  paint();
  EXPECT_EQ(wrapped(comments[0]) + wrapped(comments[3]), 0) << "a paint again wrapped a comment";

  // The lines a wrap of the comment gives now, with the screen's font (or the page's at scale).
  auto fresh = [&](int id, int scale) {
    std::vector<std::string> lines;
    vt::RecordingDc probe(10, 10);
    const CGNgMarkNote* note = NoteOf(id);
    const CGFont* font = scale == 0 ? note->m_font : note->m_printFont;
    vt::NgWrapText(&probe, font->GetFont(), (g_ngNoteWidth - 10) * std::max(scale, 1), note->m_comment,
                   &lines);
    return lines;
  };
  ASSERT_GT(fresh(1, 0).size(), 1u);
  EXPECT_EQ(NoteOf(1)->m_lines, fresh(1, 0));

  SNgMarkData edited = in[3];
  std::strcpy(edited.note.comment, "delta fan stopped and started again at once");
  marks->UpdateMark(4, edited);
  paint();
  EXPECT_EQ(NoteOf(4)->m_comment, edited.note.comment);
  EXPECT_EQ(NoteOf(4)->m_lines, fresh(4, 0));
  {
    auto wide = std::make_shared<FontMeasurer>(2);
    vt::ScopedTextMeasurer scopedWide(wide);
    paint();
    EXPECT_EQ(NoteOf(4)->m_lines, fresh(4, 0));
  }
  paint();
  EXPECT_EQ(NoteOf(4)->m_lines, fresh(4, 0));
  for (int scale : {2, 3}) {
    SCOPED_TRACE(scale);
    PrintMarksAtScale(scale);
    EXPECT_EQ(NoteOf(4)->m_lines, fresh(4, scale));
  }
  g_printScale = 1;
  paint();
  EXPECT_EQ(NoteOf(4)->m_lines, fresh(4, 0));
}

// A recording's messages: 100,000 marks, one every tenth of a second from -5,000 s to 5,000 s,
// given out of time order (odd ones first), each its own colour and a collapsed note.
class ManyMarksTest : public MarksTest {
 protected:
  static constexpr int kMarks = 100000;
  static PreciseTime TimeOf(int id) { return At(-5000 + 0.1 * (id - 1)); }
  void SetUp() override {
    MarksTest::SetUp();
    marks->SetMarks(0, nullptr);
    for (int pass = 0; pass < 2; ++pass)
      for (int id = 1 + pass; id <= kMarks; id += 2) {
        SNgMarkData r = WithNote(Record(id, MARK_FLAG_RIGHT, 0, "m", uint32_t(id)), 0, 10, 0.5, "");
        r.time = TimeOf(id);
        marks->AddMarkFromRecord(r);
      }
  }
  std::vector<int> GadgetIds() const {
    std::vector<int> ids;
    for (CGCore* c = marks->GetFirstChild(); c; c = marks->NextChild(c))
      if (IsKindOfClass(c, GCLASS(CGNgMark))) {
        EXPECT_EQ(static_cast<CGNgMark*>(c)->GetStyle(), 3) << c->GetId();
        ids.push_back(c->GetId());
      }
    std::sort(ids.begin(), ids.end());
    return ids;
  }
};

TEST_F(ManyMarksTest, GadgetsStandOnlyForTheMarksOfTheShownRangeAsItScrollsAndZooms) {
  EXPECT_EQ(marks->GetGadgetCount(), 0);  // none made before a layout
  struct Case {
    const char* what;
    double start, end;
  } cases[] = {
      {"the first 100 s", -5000, -4900},          {"scrolled on by 50 s", -4950, -4850},
      {"a range in the middle", 0, 300},          {"zoomed in", 10.05, 10.35},
      {"over the last mark", 4950, 5100},         {"past the last mark", 6000, 6500},
      {"before the first mark", -6000, -5000.05}, {"zoomed out again", -100, 250},
  };
  vt::RecordingDc dc(800, 400);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    graph->SetVisibleRange(At(c.start), At(c.end));
    graph->LayoutTree();
    PreciseTime start, end;
    graph->m_timeAxis->GetShownRange(&start, &end);
    std::vector<int> expected;
    for (int id = 1; id <= kMarks; ++id)
      if (start <= TimeOf(id) && TimeOf(id) <= end) expected.push_back(id);
    EXPECT_EQ(GadgetIds(), expected);
    // A paint after the range moved without a layout makes the new range's gadgets as well.
    graph->SetVisibleRange(At(c.start - 20), At(c.end - 20));
    dc.Clear();
    marks->Paint(&dc);
    graph->m_timeAxis->GetShownRange(&start, &end);
    int shown = 0;
    for (int id = 1; id <= kMarks; ++id) shown += start <= TimeOf(id) && TimeOf(id) <= end;
    EXPECT_EQ(marks->GetGadgetCount(), shown);
  }
  int count = 0;
  marks->GetMarks(&count, nullptr, 0);
  EXPECT_EQ(count, kMarks);
}

TEST_F(ManyMarksTest, ZoomedOutOverAllMarksTheFrontOnesOfEachColumnGetGadgetsAndEveryColumnItsLine) {
  graph->SetVisibleRange(At(-5000), At(5000));
  graph->LayoutTree();
  vt::RecordingDc dc(800, 400);
  marks->Paint(&dc);
  const int gadgets = marks->GetGadgetCount();
  EXPECT_GT(gadgets, 0);
  EXPECT_LE(gadgets, 4096);
  // Every column of the time axis holds marks: it has a gadget, of its front mark (the one
  // given first: the lowest odd id of the column).
  std::vector<int> frontOfColumn(size_t(graph->m_timeAxis->Rect().right + 1), 0);
  for (int id = kMarks - 1; id >= 1; id -= 2)
    frontOfColumn[size_t(graph->m_timeAxis->TimeToX(TimeOf(id)))] = id;
  const std::vector<int> ids = GadgetIds();
  int columns = 0;
  for (int id : frontOfColumn)
    if (id) {
      ++columns;
      EXPECT_TRUE(std::binary_search(ids.begin(), ids.end(), id)) << id;
    }
  // One line a column, in the colour of its front mark.
  dc.Clear();
  marks->DrawMarkLines(&dc, 28, 357);
  const std::vector<vt::DcRecord> lines = dc.RecordsOf(vt::DcOp::LineTo);
  EXPECT_EQ(int(lines.size()), columns);
  vt::Point origin;
  marks->GetOrigin(&origin);
  for (const vt::DcRecord& line : lines)
    EXPECT_EQ(line.color, uint32_t(frontOfColumn[size_t(line.points[0].x - origin.x)])) << line.points[0].x;
}

TEST_F(ManyMarksTest, WhatIsDoneToAShownMarkOutlivesItsGadget) {
  NgMarkFrontHook = LinkFirst;
  graph->SetVisibleRange(At(0), At(727));
  graph->LayoutTree();
  const int id = 50001, behind = 50002;  // at 0 s and 0.1 s: the flags overlap
  SNgMarkData r = WithNote(Record(id, MARK_FLAG_RIGHT, 0, "edited", 0x00FF00), 1, 10, 0.25, "comment");
  r.time = TimeOf(id);
  marks->UpdateMark(id, r);
  NoteOf(id)->m_value = 0.75;  // dragged
  marks->FindMark(behind)->SetText("front");
  marks->FindMark(behind)->OnLButtonUp(4, 0, 0);  // Shift release: brought to the front
  const CGNgMark* first = static_cast<CGNgMark*>(marks->GetFirstChild());
  EXPECT_EQ(first->GetId(), behind);

  graph->SetVisibleRange(At(1000), At(1727));  // scrolled away: the gadgets go
  graph->LayoutTree();
  for (CGCore* c = marks->GetFirstChild(); c; c = marks->NextChild(c)) EXPECT_NE(c->GetId(), id);
  std::vector<SNgMarkData> out(kMarks);
  int count = 0;
  ASSERT_EQ(marks->GetMarks(&count, out.data(), kMarks), kMarks);
  EXPECT_EQ(out[0].id, behind);  // the front mark first
  EXPECT_STREQ(out[0].label, "front");
  const auto edited = std::find_if(out.begin(), out.end(), [&](const SNgMarkData& m) { return m.id == id; });
  ASSERT_NE(edited, out.end());
  EXPECT_STREQ(edited->label, "edited");
  EXPECT_EQ(edited->note.value, 0.75);
  EXPECT_STREQ(edited->note.comment, "comment");

  graph->SetVisibleRange(At(0), At(727));  // and back
  graph->LayoutTree();
  EXPECT_EQ(marks->GetFirstChild()->GetId(), behind);
  EXPECT_EQ(marks->FindMark(id)->m_label, "edited");
  EXPECT_EQ(NoteOf(id)->m_value, 0.75);
  EXPECT_EQ(NoteOf(id)->m_state, 1);
}

TEST_F(ManyMarksTest, DeletedMarksLeaveTheOthersAndTheirGadgets) {
  graph->SetVisibleRange(At(0), At(100));
  graph->LayoutTree();
  CGNgMark* kept = marks->FindMark(50001);
  NoteOf(50001);
  // Most marks deleted (the store drops them once they are half of it), the shown one kept.
  for (int id = 1; id <= kMarks; ++id)
    if (id % 10 != 1) marks->DeleteMark(id);
  EXPECT_EQ(marks->m_markCount, kMarks / 10);
  EXPECT_EQ(marks->FindMark(50001), kept);
  kept->SetText("kept");
  graph->SetVisibleRange(At(0), At(10));
  graph->LayoutTree();
  EXPECT_EQ(GadgetIds(),
            (std::vector<int>{50001, 50011, 50021, 50031, 50041, 50051, 50061, 50071, 50081, 50091, 50101}));
  std::vector<SNgMarkData> out(kMarks / 10);
  int count = 0;
  ASSERT_EQ(marks->GetMarks(&count, out.data(), kMarks / 10), kMarks / 10);
  for (const SNgMarkData& m : out) EXPECT_EQ(m.id % 10, 1);
  EXPECT_STREQ(
      std::find_if(out.begin(), out.end(), [](const SNgMarkData& m) { return m.id == 50001; })->label,
      "kept");
}
