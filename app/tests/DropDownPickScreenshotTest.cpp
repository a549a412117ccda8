// The drop-down fields of the gadget-hosted dialogs picked with the mouse on the real windows:
// each pick is kept (two picks in one session of the DST dialog reach the settings record, the
// settings file and the dialog opened again), and after a pick the field shows its text on its
// own background, not a black box. Runs only when VT_SCREENSHOT_DIR names the folder for the
// pictures (xvfb_dialogs.sh runs it under a virtual X server); skipped otherwise.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <map>
#include <memory>
#include <string>

#include "app/CVantrelApp.h"
#include "app/dialogs/CConfigurationFile.h"
#include "app/dialogs/CDlgDefaultCnf.h"
#include "app/dialogs/CDlgDstConfig.h"
#include "app/tests/ScreenshotTest.h"
#include "document/PrintSettings.h"
#include "document/ui/CDlgPrintConfig.h"
#include "gadget/CGRoot.h"
#include "platform/base/WindowHandles.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/PumpUntil.h"

namespace {

class DropDownPickScreenshotTest : public vt_test::ScreenshotTest {
 protected:
  static QWidget* HostOf(vt::DialogWindow& window) {
    auto* frame = static_cast<QWidget*>(vt::WindowNative(window.GetSafeHwnd()));
    return frame ? frame->findChild<QWidget*>(QStringLiteral("dialog.host")) : nullptr;
  }
  static CGPrimitive* Gadget(CGRoot* root, int id) { return static_cast<CGPrimitive*>(root->FindById(id)); }
  static QRect RectOf(const CGPrimitive* g) {
    vt::Rect r;
    g->GetAbsoluteRect(&r);
    return QRect(r.left, r.top, r.Width(), r.Height());
  }
  static void Click(QWidget* host, QPoint at) {
    QTest::mouseMove(host, at);
    QTest::mouseClick(host, Qt::LeftButton, {}, at);
    Show();
  }
  // A click on the field opens its list; a click on the row picks it, as a user does.
  static bool Pick(QWidget* host, const CGPrimitive* field, int row) {
    Click(host, RectOf(field).center());
    QComboBox* editor = nullptr;
    for (QComboBox* c : host->findChildren<QComboBox*>())
      if (c->isVisible()) editor = c;
    if (!editor) {
      ADD_FAILURE() << "no drop-down list opened at " << RectOf(field).center().x() << ","
                    << RectOf(field).center().y() << " of " << host->width() << "x" << host->height() << " "
                    << host->findChildren<QComboBox*>().size();
      return false;
    }
    if (!vt::PumpUntil([&] { return editor->view()->isVisible(); }, 3000)) {
      ADD_FAILURE() << "the list did not drop down";
      return false;
    }
    vt::PumpBriefly(QApplication::doubleClickInterval() + 100);  // a release this soon is ignored
    QAbstractItemView* list = editor->view();
    const QRect cell = list->visualRect(list->model()->index(row, 0));
    const QPoint at(list->viewport()->width() / 2, cell.center().y());  // the row may be wider
    QTest::mouseMove(list->viewport(), at);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    Show();
    if (!list->isVisible()) return true;
    ADD_FAILURE() << "the click on row " << row << " left the list open; current "
                  << list->currentIndex().row() << " chosen " << editor->currentIndex() << " cell "
                  << cell.x() << "," << cell.y() << " " << cell.width() << "x" << cell.height() << " view "
                  << list->width() << "x" << list->height();
    editor->hidePopup();
    return false;
  }
  // The field's text area (inside its frame, left of its drop button) as the screen shows it.
  static QImage FieldPixels(QWidget* host, const CGPrimitive* field) {
    const QRect r = RectOf(field).adjusted(3, 3, -20, -3);
    const QPoint at = host->mapToGlobal(r.topLeft());
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), r.width(), r.height()).toImage();
  }
  static QRgb Commonest(const QImage& img) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) ++counts[img.pixel(x, y) & 0xFFFFFF];
    QRgb best = 0;
    int most = -1;
    for (const auto& [c, n] : counts)
      if (n > most) best = c, most = n;
    return best;
  }
  // The field shows text on its own background: most pixels are the background the field has
  // when drawn by itself, and some are text darker than it.
  static void ExpectTextOnBackground(const QImage& after, QRgb background, const char* what) {
    int same = 0, ink = 0;
    for (int y = 0; y < after.height(); ++y)
      for (int x = 0; x < after.width(); ++x) {
        const QRgb p = after.pixel(x, y) & 0xFFFFFF;
        same += p == background;
        ink += qGray(p) + 80 < qGray(background);
      }
    const int all = after.width() * after.height();
    EXPECT_GT(same * 2, all) << what << ": the field's own background";
    EXPECT_GT(ink, 5) << what << ": its text";
    EXPECT_LT(ink * 2, all) << what << ": not a dark box";
  }
};

TEST_F(DropDownPickScreenshotTest, DstDialogKeepsTwoPicksAndShowsThem) {
  auto app = std::make_unique<CVantrelApp>();
  ASSERT_TRUE(app->InitInstance());
  app->m_settings->m_dstRule.type = 2;         // the rule of its own, so that its rows are live
  app->m_settings->m_dstRule.winterMonth = 2;  // MAR
  app->m_settings->m_dstRule.winterWeeks = 0;  // 1st
  app->m_settings->m_dstRule.summerMonth = 8;  // a start unlike the end
  bool okClosed = false;
  auto twoPicks = [&](vt::DialogWindow& window) {
    auto& dialog = dynamic_cast<CDlgDstConfig&>(window);
    QWidget* host = HostOf(window);
    ASSERT_NE(host, nullptr);
    Show();
    CGRoot* root = dialog.m_root;
    const CGPrimitive* weeks = Gadget(root, CGVTDstConfigRoot::kEndWeeksId);
    const CGPrimitive* month = Gadget(root, CGVTDstConfigRoot::kEndMonthId);
    const QRgb background = Commonest(FieldPixels(host, weeks));
    ASSERT_TRUE(Pick(host, weeks, 3));  // "4th"
    ExpectTextOnBackground(FieldPixels(host, weeks), background, "weeks after its pick");
    ASSERT_TRUE(Pick(host, month, 4));  // "MAY"
    ExpectTextOnBackground(FieldPixels(host, month), background, "month after its pick");
    ExpectTextOnBackground(FieldPixels(host, weeks), background, "weeks after the month's pick");
    EXPECT_TRUE(SaveScreen("dst_dialog_two_picks.png"));
    Click(host, RectOf(Gadget(root, CGVTDstConfigRoot::kOkId)).center());
    okClosed = !window.IsWindowVisible();
  };
  vt::OnNextDialog(CDlgDstConfig::kTemplateId, [&](vt::DialogWindow& window) {
    twoPicks(window);  // a failed assertion there leaves the dialog open: it is ended here
    if (window.IsWindowVisible()) window.EndDialog(2);
  });
  app->OnDstSetting();
  ASSERT_TRUE(okClosed);
  EXPECT_EQ(app->m_settings->m_dstRule.winterWeeks, 3);
  EXPECT_EQ(app->m_settings->m_dstRule.winterMonth, 4);

  int weeks = -1, month = -1;
  vt::OnNextDialog(CDlgDstConfig::kTemplateId, [&](vt::DialogWindow& window) {
    auto& dialog = dynamic_cast<CDlgDstConfig&>(window);
    weeks = dialog.m_root->Value(CGVTDstConfigRoot::kEndWeeksId);
    month = dialog.m_root->Value(CGVTDstConfigRoot::kEndMonthId);
    window.EndDialog(2);
  });
  app->OnDstSetting();
  EXPECT_EQ(weeks, 3);
  EXPECT_EQ(month, 4);
  app->ExitInstance();
  app.reset();

  CConfigurationFile reread;
  reread.SetDefaults(root_);
  ASSERT_TRUE(reread.LoadConfiguration());
  EXPECT_EQ(reread.m_dstRule.winterWeeks, 3);
  EXPECT_EQ(reread.m_dstRule.winterMonth, 4);
}

// The same look after a pick in the other two dialogs that hold drop-down fields.
TEST_F(DropDownPickScreenshotTest, DisplayDefaultAndPrintSettingsShowTheirPicks) {
  auto app = std::make_unique<CVantrelApp>();
  ASSERT_TRUE(app->InitInstance());
  auto pickAndLook = [&](vt::DialogWindow& window, CGRoot* root, int id, int row, const char* picture) {
    QWidget* host = HostOf(window);
    ASSERT_NE(host, nullptr);
    Show();
    const CGPrimitive* field = Gadget(root, id);
    ASSERT_NE(field, nullptr);
    const QRgb background = Commonest(FieldPixels(host, field));
    ASSERT_TRUE(Pick(host, field, row));
    ExpectTextOnBackground(FieldPixels(host, field), background, picture);
    // Hovering over the field changes nothing.
    QTest::mouseMove(host, RectOf(field).center());
    Show();
    ExpectTextOnBackground(FieldPixels(host, field), background, picture);
    EXPECT_TRUE(SaveScreen(picture));
  };
  vt::OnNextDialog(CDlgDefaultCnf::kTemplateId, [&](vt::DialogWindow& window) {
    pickAndLook(window, dynamic_cast<CDlgDefaultCnf&>(window).m_root, CGVTDefaultConfigRoot::kWaveThickId, 1,
                "display_default_pick.png");
    window.EndDialog(2);
  });
  app->OnDefaultConfiguration();
  vt::OnNextDialog(CDlgPrintConfig::kTemplateId, [&](vt::DialogWindow& window) {
    pickAndLook(window, dynamic_cast<CDlgPrintConfig&>(window).m_root, CGVTPrintConfigRoot::kThicknessId, 2,
                "print_settings_pick.png");
    window.EndDialog(2);
  });
  CDlgPrintConfig print(0, vt::SPrintSettings{});
  print.DoModal();
  app->ExitInstance();
}

}  // namespace
