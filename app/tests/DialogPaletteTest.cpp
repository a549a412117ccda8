// The program's gadget dialogs under a dark desktop palette keep the look they are drawn with:
// every text a dialog shows, drawn by a gadget or by a control of the toolkit laid over a drawn
// face (a field or a table cell being typed into, a drop-down list), stands on the same
// background as under a light palette and reads at least as well (4.5 or more, or as well as the
// program draws it where its colours are its own, as a column title drawn embossed).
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
#include "app/tests/DarkPalette.h"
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

// Every text of the dialog, then each editor and list a click on a field or cell opens, with a
// text typed into the editor.
std::vector<Reading> ReadDialog(vt::DialogWindow& d) {
  std::vector<Reading> readings;
  vt::PumpBriefly(30);
  auto* host = static_cast<QWidget*>(vt::WindowNative(d.Host()->Handle()));
  auto* root = dynamic_cast<CGRoot*>(d.Host()->Client());
  if (!host || !root) return readings;
  ReadTexts(root, host->grab().toImage(), &readings);
  std::vector<vt::Rect> targets;
  CollectEditable(root, &targets);
  for (const vt::Rect& r : targets) {
    const std::string at = std::to_string(r.left) + "," + std::to_string(r.top);
    vt::SendLeftClick(*d.Host(), vt::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    vt::PumpBriefly(10);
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
    std::vector<std::string> changed;
    for (size_t i = 0; i < dark.size(); ++i) {
      const Reading &l = light[i], &k = dark[i];
      if (k.background != l.background || k.contrast < std::min(4.5, l.contrast) - 0.01)
        changed.push_back(k.what + ": " + QString::number(l.background, 16).toStdString() + " " +
                          std::to_string(l.contrast) + " -> " +
                          QString::number(k.background, 16).toStdString() + " " + std::to_string(k.contrast));
    }
    EXPECT_EQ(changed, std::vector<std::string>{});
  }
}

}  // namespace
