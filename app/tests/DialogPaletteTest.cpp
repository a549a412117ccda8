// The program's gadget dialogs under a dark desktop palette keep the look they are drawn with:
// every text a dialog shows, drawn by a gadget or by a control of the toolkit laid over a drawn
// face (a field or a table cell being typed into, a drop-down list), stands on the same
// background as under a light palette and reads at least as well (4.5 or more, or as well as the
// program draws it where its colours are its own, as a column title drawn embossed). So do the
// texts of a graph window's list and sheet views.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>

#include "GadgetDialogCases.h"
#include "GraphFrameFixture.h"
#include "app/tests/DarkPalette.h"
#include "document/ui/CVantrelViewBase.h"
#include "document/ui/testing/DialogTestFixture.h"
#include "gadget/CGComboBox.h"
#include "gadget/CGPrimitive.h"
#include "gadget/CGRoot.h"
#include "gadget/CGTextEdit.h"
#include "gadget/sheet/CGSKeyGadget.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/HostWindow.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/testing/GuiTestSupport.h"

namespace {

// One text as a reader meets it: its background and the contrast of its ink.
struct Reading {
  std::string what;
  QRgb background = 0;
  double contrast = 0;
};

Reading Read(const std::string& what, const QImage& image, const QRect& rect) {
  return {what, vt_test::Background(image, rect), vt_test::TextContrast(image, rect)};
}

// The enabled gadgets that show a text (a disabled one is drawn faint on purpose).
void ReadTexts(CGCore* node, const QImage& image, std::vector<Reading>* out) {
  for (CGCore* c = node->GetFirstChild(); c; c = node->NextChild(c)) {
    auto* gadget = dynamic_cast<CGPrimitive*>(c);
    if (!gadget || !gadget->HasEffectiveStyle(GSTYLE_VISIBLE)) continue;
    if (gadget->HasEffectiveStyle(GSTYLE_ENABLED)) {
      std::string text;
      gadget->GetText(&text);
      vt::Rect r;
      gadget->GetAbsoluteRect(&r);
      if (!text.empty() && r.Width() > 2 && r.Height() > 2)
        out->push_back(Read(text, image, QRect(r.left, r.top, r.Width(), r.Height())));
    }
    ReadTexts(c, image, out);
  }
}

// The enabled fields and drop-downs, and the first line's cells of each table column of numbers
// or choices, that a click opens an editor or a list on.
void CollectEditable(CGCore* node, std::vector<vt::Rect>* out) {
  for (CGCore* c = node->GetFirstChild(); c; c = node->NextChild(c)) {
    auto* gadget = dynamic_cast<CGPrimitive*>(c);
    if (!gadget || !gadget->HasEffectiveStyle(GSTYLE_VISIBLE)) continue;
    vt::Rect r{};
    if ((dynamic_cast<CGTextEdit*>(gadget) || dynamic_cast<CGComboBox*>(gadget)) &&
        gadget->HasEffectiveStyle(GSTYLE_ENABLED)) {
      gadget->GetAbsoluteRect(&r);
      out->push_back(r);
    } else if (auto* column = dynamic_cast<CGSKeyGadget*>(gadget); column && column->LineCount() > 0) {
      column->GetLineRect(0, &r);
      if (r.Width() > 4 && r.Height() > 4) out->push_back(r);
    }
    CollectEditable(c, out);
  }
}

// Every text the root draws on its host.
std::vector<Reading> ReadHost(QWidget* host, CGRoot* root) {
  std::vector<Reading> readings;
  if (host && root) ReadTexts(root, host->grab().toImage(), &readings);
  return readings;
}

// Every text of the dialog, then each editor and list a click on a field or cell opens, with a
// text typed into the editor.
std::vector<Reading> ReadDialog(vt::DialogWindow& d) {
  EXPECT_TRUE(vt::RunPostedCalls());
  auto* host = static_cast<QWidget*>(vt::WindowNative(d.Host()->Handle()));
  auto* root = dynamic_cast<CGRoot*>(d.Host()->Client());
  std::vector<Reading> readings = ReadHost(host, root);
  if (!host || !root) return readings;
  std::vector<vt::Rect> targets;
  CollectEditable(root, &targets);
  for (const vt::Rect& r : targets) {
    const std::string at = std::to_string(r.left) + "," + std::to_string(r.top);
    vt::SendLeftClick(*d.Host(), vt::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    EXPECT_TRUE(vt::RunPostedCalls());
    for (QLineEdit* edit : host->findChildren<QLineEdit*>()) {
      if (!edit->isVisible()) continue;
      edit->setText(QStringLiteral("W001 8.25"));
      edit->deselect();
      const QRect inside = QRect(edit->mapTo(host, QPoint(0, 0)), edit->size()).adjusted(2, 2, -2, -2);
      readings.push_back(Read("typed at " + at, host->grab().toImage(), inside));
    }
    for (QComboBox* box : host->findChildren<QComboBox*>()) {
      if (!box->isVisible()) continue;
      QAbstractItemView* list = box->view();
      if (list->isVisible() && box->count() > 0) {
        const QRect item = list->visualRect(list->model()->index(box->count() - 1, 0));
        readings.push_back(Read("list at " + at, list->viewport()->grab().toImage(), item));
      }
      box->hidePopup();
    }
  }
  return readings;
}

class DialogPaletteTest : public dialog_test::DialogsTest {
 protected:
  std::vector<Reading> ReadCase(const vt_test::GadgetDialogCase& c) {
    std::vector<Reading> readings;
    vt::OnNextDialog(c.templateId, [&](vt::DialogWindow& d) {
      readings = ReadDialog(d);
      d.EndDialog(2);
    });
    EXPECT_EQ(c.run(), 2);
    return readings;
  }
};

// The readings under the dark palette that lost their background or read worse than under the
// light one (and worse than 4.5), as "text: background contrast -> background contrast".
std::vector<std::string> Changed(const std::vector<Reading>& light, const std::vector<Reading>& dark) {
  std::vector<std::string> changed;
  for (size_t i = 0; i < dark.size() && i < light.size(); ++i) {
    const Reading &l = light[i], &k = dark[i];
    if (k.background != l.background || k.contrast < std::min(4.5, l.contrast) - 0.01)
      changed.push_back(k.what + ": " + QString::number(l.background, 16).toStdString() + " " +
                        std::to_string(l.contrast) + " -> " +
                        QString::number(k.background, 16).toStdString() + " " + std::to_string(k.contrast));
  }
  return changed;
}

TEST_F(DialogPaletteTest, EveryDialogTextKeepsItsBackgroundAndReadsUnderADarkPalette) {
  const vt_test::GadgetDialogCases cases;
  for (const vt_test::GadgetDialogCase& c : cases.All()) {
    SCOPED_TRACE(c.name);
    const std::vector<Reading> light = ReadCase(c);
    std::vector<Reading> dark;
    {
      vt_test::ScopedDarkPalette palette;
      dark = ReadCase(c);
    }
    EXPECT_FALSE(light.empty());
    ASSERT_EQ(dark.size(), light.size());
    EXPECT_EQ(Changed(light, dark), std::vector<std::string>{});
  }
}

}  // namespace

namespace graph_frame_test {
namespace {

class ViewPaletteTest : public GraphFrameFixture<> {};

// A graph window's list view (its alarms and marks) and sheet view, each over its whole window:
// every text they draw keeps its background and reads as well under a dark desktop palette, and
// they are drawn alike to the pixel.
TEST_F(ViewPaletteTest, TheGraphWindowsListAndSheetViewsKeepTheirTextsUnderADarkPalette) {
  // A few alarms, so that the alarm list shows lines and not its titles alone.
  recgen::NewerFile m = TwoTraceRecording();
  for (int i = 0; i < 4; ++i) {
    recgen::NewerAlarm a = AlarmAtSecond(i % 2 + 1, 1 + 10 * i);
    a.action = uint16_t(i % 2 + 1);
    m.alarms.push_back(a);
  }
  StoreRecording(m, "A.DAE");
  ShowFrameOverTheScreen();
  CVantrelDoc* doc = OpenGraph();
  ASSERT_NE(doc, nullptr);
  Settle();
  for (int id : {ID_WINDOW_ALARM_MARK, ID_WINDOW_SHEET}) {
    ASSERT_TRUE(RunCommand(id)) << id;
    vt::CVantrelViewBase* view = nullptr;
    for (vt::View* v : doc->GetViews())
      if (id == ID_WINDOW_SHEET ? dynamic_cast<CVantrelSheetView*>(v) != nullptr
                                : dynamic_cast<CVantrelListView*>(v) != nullptr)
        view = dynamic_cast<vt::CVantrelViewBase*>(v);
    ASSERT_NE(view, nullptr);
    CGRoot* root = view->HeldRoot();
    ASSERT_NE(root, nullptr);
    auto* host = dynamic_cast<QWidget*>(root->GetHostWindow());
    ASSERT_NE(host, nullptr);
    SCOPED_TRACE(id == ID_WINDOW_SHEET ? "sheet view" : "list view");
    FrameOf(view)->showMaximized();
    for (int i = 0; i < 3; ++i) Settle();
    const std::vector<Reading> light = ReadHost(host, root);
    const QImage lightPicture = host->grab().toImage();
    std::vector<Reading> dark;
    {
      vt_test::ScopedDarkPalette palette;
      for (int i = 0; i < 3; ++i) Settle();
      dark = ReadHost(host, root);
      // Every pixel is the view's own: nothing of it is painted in the desktop's colours.
      EXPECT_TRUE(host->grab().toImage() == lightPicture);
    }
    EXPECT_FALSE(light.empty());
    ASSERT_EQ(dark.size(), light.size());
    EXPECT_EQ(Changed(light, dark), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace graph_frame_test
