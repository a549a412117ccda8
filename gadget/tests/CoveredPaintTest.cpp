// A tree's paint leaves out of a parent's fills what an opaque child paints over: the picture must
// not change for it. A tree painted over two different backgrounds comes out the same, pixel for
// pixel, so no pixel shows what lay there before, neither where a parent left its fill out nor
// anywhere else. A root's new back buffer goes unfilled only when the root's paint covers it.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <memory>
#include <string>

#include "gadget/CGSkPageController.h"
#include "gadget/CGSkRoot.h"
#include "gadget/testing/GadgetTestEnv.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/MemoryDc.h"
#include "platform/gui/qt/Raster.h"
#include "platform/gui/testing/GuiTestSupport.h"

namespace gadget_test {
namespace {

constexpr int kWidth = 220, kHeight = 130;

// A probe that says it fills its rectangle, as it does.
class OpaqueProbe : public Probe {
 public:
  using Probe::Probe;
  vt::Rect OpaqueRect() const override {
    vt::Rect r;
    GetAbsoluteRect(&r);
    return r;
  }
};

// A root without a host (a root that keeps its own size) whose back buffer can be read.
class BufferRoot : public CGSkRoot {
 public:
  explicit BufferRoot(CGCore* parent) : CGSkRoot(parent, nullptr, 0) {}
  const vt::Bitmap* Buffer() const { return m_backBitmap.get(); }
};

class CoveredPaintTest : public GadgetEnv {
 protected:
  // The root's tree painted into a new picture whose pixels were background.
  vt::Raster PaintOver(CGPrimitive* root, uint32_t background) {
    auto bitmap = vt::Bitmap::Create(kWidth, kHeight, 32);
    bitmap->Image().fill(background);
    vt::MemoryDc dc;
    dc.SelectBitmap(bitmap.get());
    root->Paint(&dc);
    dc.SelectBitmap(nullptr);
    return bitmap->Image().copy();
  }
  Log log;
};

TEST_F(CoveredPaintTest, TreesPaintTheSamePixelsOverAnyBackground) {
  struct Case {
    const char* what;
    std::function<void(CGSkRoot*, Log*)> build;
  };
  // Pages with a content that fills part of the body, the second page current; a controller
  // whose tabs leave the header partly open.
  auto pages = [](CGSkRoot* root, Log* log, int left, int top, int w, int h, int current) {
    auto* controller = new CGSkPageController(root, left, top, 0, 3, w, h, 80);
    controller->CreateTabScrollButtons(1);
    for (const char* title : {"One", "Two"}) {
      auto* page = new CGSkTabPage(controller, 3, 0, title);
      new Probe(page, title, log, {10, 30, 60, 60}, vt::Rgb(0, 0, 200));
    }
    controller->SetValue(current);
    return controller;
  };
  const Case cases[] = {
      {"a controller over the whole root",
       [&](CGSkRoot* r, Log* l) { pages(r, l, 0, 0, kWidth, kHeight, 1); }},
      {"a controller inside the root", [&](CGSkRoot* r, Log* l) { pages(r, l, 12, 7, 150, 100, 0); }},
      {"a controller without pages",
       [](CGSkRoot* r, Log*) { new CGSkPageController(r, 0, 0, 0, 3, kWidth, kHeight, 80); }},
      {"a hidden current page",
       [&](CGSkRoot* r, Log* l) {
         CGSkPageController* c = pages(r, l, 0, 0, kWidth, kHeight, 0);
         static_cast<CGPrimitive*>(c->GetFirstChildOfClass(GCLASS(CGSkTabPage)))->SetStyle(0);
       }},
      {"opaque children, one hidden, one partly outside the root",
       [](CGSkRoot* r, Log* l) {
         new OpaqueProbe(r, "a", l, {5, 5, 60, 50}, vt::Rgb(0, 150, 0));
         new OpaqueProbe(r, "b", l, {40, 30, 100, 80}, vt::Rgb(0, 0, 150), 0);
         new OpaqueProbe(r, "c", l, {180, 100, 260, 160}, vt::Rgb(150, 0, 0));
         new Probe(r, "d", l, {50, 20, 90, 40}, vt::Rgb(90, 90, 0));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* root = new CGSkRoot(master, nullptr, 0);
    root->SetBounds(0, 0, kWidth, kHeight);
    c.build(root, &log);
    root->LayoutTree();
    const vt::Raster magenta = PaintOver(root, 0xFFFF00FFu), cyan = PaintOver(root, 0xFF00FFFFu);
    EXPECT_EQ(vt::FirstDifferingPixel(magenta, cyan), "");
  }
}

TEST_F(CoveredPaintTest, ARootsNewBufferIsLeftUnfilledOnlyWhenItsPaintCoversIt) {
  // Shown, the root fills the buffer with its colour; hidden, it paints nothing and the buffer
  // keeps the black of a new bitmap.
  for (const bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "shown" : "hidden");
    auto* root = new BufferRoot(master);
    root->SetBounds(0, 0, kWidth, kHeight);
    if (!shown) root->CGPrimitive::SetStyle(0);
    root->PaintFromDC(nullptr);
    ASSERT_NE(root->Buffer(), nullptr);
    const vt::ColorRef want = shown ? root->GetBackColor() : vt::Rgb(0, 0, 0);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) wrong += root->Buffer()->GetPixel(x, y) != want;
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
}  // namespace gadget_test
