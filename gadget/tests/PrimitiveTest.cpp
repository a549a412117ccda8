// Tests of the primitive gadget: effective style, paint and hit order, the capture path of
// both buttons, hover, keys, event callbacks, help text, focus order, coordinates, timers and
// the print rectangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "gadget/CGStocker.h"
#include "gadget/testing/GadgetTestEnv.h"
#include "platform/gui/RecordingDc.h"

namespace gadget_test {
namespace {

using PrimitiveTest = RootEnv;

bool Has(const Log& log, const std::string& entry) {
  return std::find(log.begin(), log.end(), entry) != log.end();
}

// Style bits are ANDed down the chain of primitive ancestors. With the group at 3 and p at
// GSTYLE_VISIBLE, p's effective style is 1 and p is drawn. With the group at GSTYLE_ENABLED, no
// bit is shared, so p's effective style is 0 and painting skips it.
TEST_F(PrimitiveTest, EffectiveStyleIsTheAndOfEveryPrimitiveAncestor) {
  Log log;
  auto* group = new CGGroup(root, 0, 0, 0, 3, 100, 100);
  auto* p = new Probe(group, "p", &log, {10, 10, 20, 20}, 0x0000FF, GSTYLE_VISIBLE);
  PaintWindow();
  EXPECT_TRUE(Has(log, "p draw"));
  EXPECT_EQ(p->GetEffectiveStyle(), 1);
  log.clear();
  group->SetStyle(GSTYLE_ENABLED);
  // Forces the next paint to redraw everything, so a missing "p draw" comes from the style and not
  // from nothing being dirty.
  root->SetFullRedraw();
  PaintWindow();
  EXPECT_FALSE(Has(log, "p draw"));
  EXPECT_EQ(p->GetEffectiveStyle(), 0);
  EXPECT_EQ(root->GetEffectiveStyle(), 3);  // a root's parent is no primitive
  EXPECT_TRUE(p->HasEffectiveStyle(0));
  // p lacks GSTYLE_MASKED, so the AND drops that bit and leaves 3.
  group->SetStyle(GSTYLE_ACTIVE | GSTYLE_MASKED);
  p->SetStyle(GSTYLE_ACTIVE);
  EXPECT_EQ(p->GetEffectiveStyle(), 3);
}

// Children are painted from the last to the first, so the first one ends on top; hit testing runs
// from the first, so the top one also takes the click.
TEST_F(PrimitiveTest, TheFirstChildIsPaintedLastAndHitFirst) {
  Log log;
  new Probe(root, "first", &log, {10, 10, 50, 50}, 0x0000FF);
  new Probe(root, "second", &log, {30, 30, 70, 70}, 0x00FF00);
  PaintWindow();
  EXPECT_EQ(log, (Log{"second draw", "first draw"}));
  EXPECT_EQ(FrontPixel(40, 40), 0x0000FFu);  // the overlap shows the first child
  EXPECT_EQ(FrontPixel(60, 60), 0x00FF00u);
  log.clear();
  // (40, 40) lies in both probes, but only the first one receives the press.
  root->OnLButtonDown(vt::kMkLButton, 40, 40);
  EXPECT_EQ(log, (Log{"first down 40,40"}));
}

TEST_F(PrimitiveTest, APressCapturesThePathAndTheReleaseClearsItBeforeTheChildRuns) {
  Log log;
  auto* group = new CGGroup(root, 10, 10, 0, 3, 100, 80);
  auto* p = new Probe(group, "p", &log, {5, 5, 25, 25});
  PaintWindow();
  log.clear();
  // Capture is kept level by level: the root holds the group, the group holds p, and the host
  // window holds the mouse.
  root->OnLButtonDown(vt::kMkLButton, 20, 20);
  EXPECT_EQ(root->GetCaptured(), group);
  EXPECT_EQ(group->GetCaptured(), p);
  EXPECT_TRUE(host->HasCapture());
  // Moves go to the captured gadget, also outside it, in its own coordinates.
  root->OnMouseMove(vt::kMkLButton, 150, 90);
  // The release lands outside every gadget and still reaches p. The probe logs points in its
  // parent's coordinates: (150, 90) less the group's (10, 10) gives (140, 80).
  root->OnLButtonUp(0, 150, 90);
  EXPECT_EQ(log, (Log{"p down 10,10", "p move 140,80", "p up 140,80"}));  // not captured while it runs
  EXPECT_EQ(root->GetCaptured(), nullptr);
  EXPECT_FALSE(host->HasCapture());
  // A disabled gadget is not captured.
  log.clear();
  // Visible but not enabled: the press is neither delivered nor captured.
  p->SetStyle(GSTYLE_VISIBLE);
  root->OnLButtonDown(vt::kMkLButton, 20, 20);
  EXPECT_EQ(group->GetCaptured(), nullptr);
  EXPECT_TRUE(log.empty());
}

// The right button uses a capture slot of its own (GetCaptured2), separate from the left button's,
// and a release far outside p still reaches it.
TEST_F(PrimitiveTest, TheRightButtonKeepsItsCaptureUntilTheChildHandledTheRelease) {
  Log log;
  auto* p = new Probe(root, "p", &log, {0, 0, 50, 50});
  PaintWindow();
  log.clear();
  root->OnRButtonDown(vt::kMkRButton, 5, 5);
  EXPECT_EQ(root->GetCaptured2(), p);
  EXPECT_EQ(root->GetCaptured(), nullptr);
  root->OnRButtonUp(0, 90, 90);
  EXPECT_EQ(log, (Log{"p rdown", "p rup"}));
  EXPECT_EQ(root->GetCaptured2(), nullptr);
}

// A move without the button flag after a captured press is taken as the release, at the move's
// point.
TEST_F(PrimitiveTest, ReleasingOutsideTheWindowIsCompletedByTheNextMoveWithoutTheButton) {
  Log log;
  new Probe(root, "p", &log, {0, 0, 50, 50});
  PaintWindow();
  log.clear();
  root->OnLButtonDown(vt::kMkLButton, 5, 5);
  root->OnMouseMove(0, 300, 300);
  EXPECT_EQ(log, (Log{"p down 5,5", "p up 300,300"}));
  EXPECT_EQ(root->GetCaptured(), nullptr);
}

TEST_F(PrimitiveTest, HoverEntersAndLeavesOnlyWhileTheCursorIsOverTheHost) {
  Log log;
  auto* a = new Probe(root, "a", &log, {0, 0, 50, 50});
  // b is only visible, yet it still gets enter and leave.
  new Probe(root, "b", &log, {60, 0, 100, 50}, 0xFF, GSTYLE_VISIBLE);  // disabled gadgets hover too
  PaintWindow();
  log.clear();
  root->OnMouseMove(0, 10, 10);
  root->OnMouseMove(0, 20, 10);
  root->OnMouseMove(0, 70, 10);
  EXPECT_EQ(log, (Log{"a enter", "a leave", "b enter"}));
  // Child 1 is b, the second child added.
  EXPECT_EQ(root->GetHover(), root->GetChildAt(1));
  log.clear();
  // With the cursor reported over another window, the move at (10, 10) only ends b's hover and
  // does not enter a.
  desktop->hostUnderCursor = 0;  // another window lies over the host
  root->OnMouseMove(0, 10, 10);
  EXPECT_EQ(log, (Log{"b leave"}));
  EXPECT_EQ(root->GetHover(), nullptr);
  (void)a;
}

// Without capture, a key goes to each active child in child order, skipping the one that is only
// visible. Once a press has captured c, keys go to c alone.
TEST_F(PrimitiveTest, KeysGoToEveryActiveChildOrToTheCapturedOneAlone) {
  Log log;
  new Probe(root, "a", &log, {0, 0, 50, 50});
  new Probe(root, "off", &log, {0, 0, 50, 50}, 0xFF, GSTYLE_VISIBLE);
  new Probe(root, "c", &log, {60, 0, 100, 50});
  PaintWindow();
  log.clear();
  root->OnKeyDown('A', 1, 0);
  EXPECT_EQ(log, (Log{"a key 65", "c key 65"}));
  log.clear();
  root->OnLButtonDown(vt::kMkLButton, 70, 10);
  root->OnKeyDown('B', 1, 0);
  EXPECT_EQ(log, (Log{"c down 70,10", "c key 66"}));
}

TEST_F(PrimitiveTest, EventCallbacksRunInTheOrderAddedWithAPrivateCopyOfTheirData) {
  Log first, second;
  auto* p = new Probe(root, "p", nullptr, {0, 0, 10, 10});
  EXPECT_EQ(p->FireEvent(GEVENT_CLICKED), 0);
  Log* which = &first;
  // The callback copies sizeof which bytes, the pointer itself. Changing which afterwards leaves
  // this entry aimed at first.
  p->AddEventCallback(GEVENT_CLICKED, &LogEvent, &which, sizeof which);
  which = &second;  // the entry keeps the pointer it was given
  p->AddEventCallback(GEVENT_CLICKED, &LogEvent, &which, sizeof which);
  AddLogEvent(p, GEVENT_CHANGED, &second);
  // FireEvent answers 0 when no callback is registered for the event and 1 when at least one ran.
  // Clicked logs as "event 2", changed as "event 1".
  EXPECT_EQ(p->FireEvent(GEVENT_CLICKED), 1);
  EXPECT_EQ(first, (Log{"event 2"}));
  EXPECT_EQ(second, (Log{"event 2"}));
  EXPECT_EQ(p->FireEvent(GEVENT_CHANGED), 1);
  EXPECT_EQ(second, (Log{"event 2", "event 1"}));
  p->RemoveEventCallbacks();
  EXPECT_EQ(p->FireEvent(GEVENT_CLICKED), 0);
}

TEST_F(PrimitiveTest, HelpTextSplitsIntoStatusAndTooltipAtTheFirstNewline) {
  struct Case {
    const char* help;
    const char* status;
    const char* tip;
  };
  // The status text is the part before the first newline and the tooltip is the rest, later
  // newlines kept. Null help gives two empty strings.
  const Case cases[] = {{"all of it", "all of it", ""},
                        {"first\nsecond", "first", "second"},
                        {"a\nb\nc", "a", "b\nc"},
                        {nullptr, "", ""}};
  for (const Case& c : cases) {
    CGPrimitive p(nullptr, 0, 0, 0, 3, 1, 1);
    // Seeded with "x" to show that both getters overwrite their output, even with no help text
    // set.
    std::string status = "x", tip = "x";
    p.GetStatusText(&status);
    EXPECT_EQ(status, "");
    p.SetHelpText(c.help);
    p.GetStatusText(&status);
    p.GetTooltipText(&tip);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(tip, c.tip);
  }
}

// A plain primitive answers 3 for each value type and leaves every output untouched.
TEST_F(PrimitiveTest, ValuesOfAGadgetWithoutValueAreNotAnswered) {
  CGPrimitive p(nullptr, 0, 0, 0, 3, 1, 1);
  double d = 1.5;
  int64_t l = 7;
  int i = 9;
  EXPECT_EQ(p.GetValue(&d), 3);
  EXPECT_EQ(p.GetValue(&l), 3);
  EXPECT_EQ(p.GetValue(&i), 3);
  EXPECT_EQ(d, 1.5);
  EXPECT_EQ(l, 7);
  EXPECT_EQ(i, 9);
}

TEST_F(PrimitiveTest, FocusMovesThroughNestedGroupsAndWrapsAtTheRoot) {
  Log log;
  auto* a = new Probe(root, "a", &log, {0, 0, 10, 10});
  auto* group = new CGGroup(root, 0, 20, 0, 3, 100, 20);
  auto* b = new Probe(group, "b", &log, {0, 0, 10, 10});
  auto* skipped = new Probe(group, "off", &log, {0, 0, 10, 10}, 0xFF, GSTYLE_VISIBLE);
  auto* c = new Probe(root, "c", &log, {0, 50, 10, 60});
  for (Probe* p : {a, b, skipped, c}) p->focusable = true;
  // Each FocusNext or FocusPrevious that moves focus answers 1, and the newly focused probe logs
  // "focus". From b, the disabled sibling is passed over and focus leaves the group for c. From c
  // it wraps to a, and FocusPrevious from a wraps back to c.
  EXPECT_EQ(a->FocusNext(), 1);
  EXPECT_EQ(b->FocusNext(), 1);  // leaves the group: the disabled one cannot focus
  EXPECT_EQ(c->FocusNext(), 1);  // the last one wraps to the first
  EXPECT_EQ(a->FocusPrevious(), 1);
  EXPECT_EQ(log, (Log{"b focus", "c focus", "a focus", "c focus"}));
}

TEST_F(PrimitiveTest, RectanglesAreInTheParentsChildCoordinatesAndClippedByAncestors) {
  root->SetSize(200, 100);
  auto* outer = new CGGroup(root, 10, 20, 0, 3, 50, 50);
  auto* inner = new CGGroup(outer, 5, 5, 0, 3, 100, 10);
  auto* p = new CGPrimitive(inner, 30, 2, 0, 3, 40, 40);
  vt::Point origin;
  p->GetOrigin(&origin);
  // The origin sums the ancestors' offsets: outer (10, 20) plus inner (5, 5).
  EXPECT_EQ(origin, (vt::Point{15, 25}));
  vt::Rect r;
  p->GetAbsoluteRect(&r);
  // The origin (15, 25) plus p's (30, 2) gives (45, 27); adding the 40 x 40 size gives (85, 67).
  EXPECT_EQ(r, (vt::Rect{45, 27, 85, 67}));
  ASSERT_TRUE(p->GetVisibleRect(&r));
  // Inner spans absolute (15, 25)-(115, 35) and outer spans (10, 20)-(60, 70). Intersecting both
  // with p leaves (45, 27)-(60, 35).
  EXPECT_EQ(r, (vt::Rect{45, 27, 60, 35}));  // cut by inner (height 10) and outer (right 60)
  p->MoveTo(200, 0);
  // At x 200, p starts at absolute 215, past outer's right edge of 60, so nothing of it is
  // visible.
  EXPECT_FALSE(p->GetVisibleRect(&r));
  EXPECT_EQ(outer->ChildFromPoint(15, 25, 3), inner);  // outer's rect system: inner starts at (15, 25)
  // x 14 is one short of inner's left edge.
  EXPECT_EQ(outer->ChildFromPoint(14, 25, 3), nullptr);
}

TEST_F(PrimitiveTest, TimersGoToVisibleChildrenLastFirstAndTheRepeatToTheCapturedOne) {
  Log log;
  new Probe(root, "a", &log, {0, 0, 10, 10});
  new Probe(root, "hidden", &log, {0, 0, 10, 10}, 0xFF, GSTYLE_ENABLED);
  new Probe(root, "c", &log, {20, 0, 30, 10});
  PaintWindow();
  log.clear();
  // A tick goes to visible children from the last to the first. The child that is only enabled is
  // skipped, and the global tick count goes up.
  root->OnTimer(vt::GTIMER_TICK);
  EXPECT_EQ(log, (Log{"c timer 6", "a timer 6"}));
  EXPECT_EQ(g_tickCount, 1);
  log.clear();
  // A repeat timer goes only to the captured gadget; with none captured, nobody hears it.
  root->OnTimer(vt::GTIMER_REPEAT);
  EXPECT_TRUE(log.empty());
  root->OnLButtonDown(vt::kMkLButton, 25, 5);
  root->OnTimer(vt::GTIMER_REPEAT);
  EXPECT_EQ(log, (Log{"c down 25,5", "c timer 1"}));
  root->OnTimer(vt::GTIMER_BLINK);
  EXPECT_EQ(g_blink, 0);
}

TEST_F(PrimitiveTest, PrintRectanglesAreTheScreenRectanglesTimesTheScale) {
  Log events;
  auto* group = new CGGroup(root, 10, 10, 0, 3, 100, 50);
  auto* shown = new CGPrimitive(group, 5, 6, 0, 3, 20, 10);
  auto* hidden = new CGPrimitive(group, 1, 1, 0, 2, 20, 10);
  AddLogEvent(group, GEVENT_LAYOUT, &events);
  root->SetPrintBounds(0, 0, 1000, 1000);
  // After this call the group's print rectangle is still empty, even though the group scaled its
  // own children.
  root->ApplyPrintScale(5);  // the root itself does not scale its children
  EXPECT_EQ(group->PrintRect(), vt::Rect{});
  EXPECT_EQ(events, (Log{"event 3"}));  // the group scaled its own children
  root->ScaleChildrenPrintSize(5);
  // The group's 100 x 50 times 5 gives 500 x 250 at the print origin.
  EXPECT_EQ(group->PrintRect(), (vt::Rect{0, 0, 500, 250}));
  group->SetPrintPos(50, 50);
  group->ApplyPrintScale(5);
  EXPECT_EQ(events, (Log{"event 3", "event 3"}));
  // shown at (5, 6), 20 x 10, times 5 gives (25, 30)-(125, 80).
  EXPECT_EQ(shown->PrintRect(), (vt::Rect{25, 30, 125, 80}));
  // Style 2 lacks the visible bit, so hidden gets no print rectangle.
  EXPECT_EQ(hidden->PrintRect(), vt::Rect{});
  vt::Rect r;
  shown->GetAbsolutePrintRect(&r);
  // The group's print position (50, 50) plus (25, 30) gives (75, 80).
  EXPECT_EQ(r, (vt::Rect{75, 80, 175, 130}));
  ASSERT_TRUE(shown->GetVisiblePrintRect(&r));
  EXPECT_EQ(r, (vt::Rect{75, 80, 175, 130}));
}

// A gadget that prints with a clip of its own (its print rectangle) for itself and its children:
// what prints after it, a sibling, its parent's next child or the next page, finds the clip as
// it was before.
TEST_F(PrimitiveTest, PrintingPutsBackTheClipEachGadgetFound) {
  struct Clipper : CGPrimitive {
    Clipper(CGCore* parent, std::string name, std::vector<std::string>* found, vt::Rect r)
        : CGPrimitive(parent, r.left, r.top, 0, 3, r.Width(), r.Height()),
          name_(std::move(name)),
          found_(found) {}
    // Records the clip in force on entry, then narrows the clip to its own rectangle. The test
    // then checks that whatever prints next finds the earlier clip again.
    void PrintSelf(vt::DeviceContext* dc, int) override {
      const std::optional<vt::Rect> clip = dc->ClipRect();
      found_->push_back(
          name_ + (clip ? " " + std::to_string(clip->left) + "," + std::to_string(clip->top) : " none"));
      vt::Rect own;
      GetVisiblePrintRect(&own);
      dc->SelectClipRect(&own);
    }
    std::string name_;
    std::vector<std::string>* found_;
  };
  std::vector<std::string> found;
  // Printed last child first: b, then a and its child a1.
  auto* a = new Clipper(root, "a", &found, {10, 10, 100, 100});
  new Clipper(a, "a1", &found, {20, 20, 40, 40});
  new Clipper(root, "b", &found, {200, 200, 300, 300});
  root->SetPrintBounds(0, 0, 1000, 1000);
  // Sizes the root's children for print; the position and scale below also place a's child a1.
  root->ScaleChildrenPrintSize(1);
  a->SetPrintPos(10, 10);
  a->ApplyPrintScale(1);
  vt::RecordingDc paper(1000, 1000, 600);
  // A second page shows that no clip is left over from the first.
  for (int page : {1, 2}) {
    found.clear();
    root->PrintTree(&paper, page);
    // a1 finds a's clip, whose top-left is a's print position (10, 10); b and a find none.
    EXPECT_EQ(found, (std::vector<std::string>{"b none", "a none", "a1 10,10"})) << page;
    EXPECT_FALSE(paper.ClipRect().has_value()) << page;
  }
}

TEST_F(PrimitiveTest, ReleasedGadgetsComeBackFromThePoolWithoutCallbacks) {
  Log log;
  auto* p = new Probe(root, "p", &log, {0, 0, 10, 10});
  AddLogEvent(p, GEVENT_CLICKED, &log);
  p->SetHelpText("kept");
  // Release unlinks p from the root and stores it in the pool.
  p->Release();
  EXPECT_EQ(root->GetFirstChild(), nullptr);
  CGCore* back = TakeFromStocker(p->GetClassInfo(), root);
  ASSERT_EQ(back, p);
  // Taking p from the pool relinks it under the given parent. Its callbacks are gone, but its help
  // text survives.
  EXPECT_EQ(p->GetParent(), root);
  EXPECT_EQ(p->FireEvent(GEVENT_CLICKED), 0);
  ASSERT_NE(p->GetHelpText(), nullptr);
  EXPECT_EQ(*p->GetHelpText(), "kept");
}

}  // namespace
}  // namespace gadget_test
