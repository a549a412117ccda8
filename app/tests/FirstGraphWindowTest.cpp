// The first graph window of a first start opens inside the main window's windows area with a
// plot that takes a fair share of the window and shows several time labels, at whatever scale
// the screen has. One process has one scale, so the table runs the probe below once per screen
// in a process of its own (this test program again, on the offscreen platform with the screen
// and QT_SCALE_FACTOR of the row), all at once; each row's verdict is the probe's exit status.
// With VT_SCREENSHOT_DIR set, each probe pictures the main window there.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QProcess>
#include <QScreen>
#include <memory>
#include <vector>

#include "GraphFrameFixture.h"
#include "document/ui/CGVantrelGraphRoot.h"
#include "document/ui/CVantrelViewBase.h"
#include "trend/CGNgGraph.h"
#include "trend/CGNgWaveform.h"
#include "trend/CGXAxis.h"

namespace graph_frame_test {
namespace {

constexpr const char* kProbeVariable = "VT_FIRST_GRAPH_PROBE";

// The labels the time axis can show side by side over the plot: marks at least a label's
// width apart (7 pixels a character and a gap, more than the dialog font takes).
int TimeLabels(const CGNgTAxis& axis, const vt::Rect& plot) {
  int count = 0, last = -100000;
  for (const TimeMark& m :
       CGNgTAxis::Marks(CGNgTAxis::LabelPlacement(axis.m_division), axis.m_shownStart, axis.m_shownEnd,
                        axis.m_division, plot.left, plot.Width(), true)) {
    const int width = int(CGNgTAxis::FormatLabel(axis.m_division, m.time).size()) * 7 + 4;
    if (m.x - width / 2 < plot.left - 20 || m.x + width / 2 > plot.right + 20 || m.x - last < width) continue;
    last = m.x;
    ++count;
  }
  return count;
}

// Runs only inside a process the table started.
class FirstGraphWindowTest : public GraphFrameFixture<> {
 protected:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty(kProbeVariable)) GTEST_SKIP() << "run by FirstGraphWindowScales";
    GraphFrameFixture::SetUp();
  }
};

TEST_F(FirstGraphWindowTest, Probe) {
  CVantrelDoc* doc = OpenGraphAtFirstStart();
  ASSERT_NE(doc, nullptr);
  vt::ChildFrame* frame = FrameOf(doc->GetViews()[0]);
  ASSERT_NE(frame, nullptr);
  const QRect room = Area()->viewport()->rect();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  SCOPED_TRACE(testing::Message() << "ratio " << QGuiApplication::primaryScreen()->devicePixelRatio()
                                  << ", screen " << screen.width() << " x " << screen.height() << ", area "
                                  << room.width() << " x " << room.height() << ", window " << frame->width()
                                  << " x " << frame->height());
  if (const QByteArray folder = qgetenv("VT_SCREENSHOT_DIR"); !folder.isEmpty()) {
    const QString name = QStringLiteral("/first_graph_%1x%2_at_%3.png")
                             .arg(screen.width())
                             .arg(screen.height())
                             .arg(QGuiApplication::primaryScreen()->devicePixelRatio());
    Frame().Widget()->grab().save(QString::fromLocal8Bit(folder) + name);
  }
  // A scaled screen's size in logical pixels may round up by one.
  EXPECT_TRUE(screen.adjusted(0, 0, 1, 1).contains(Frame().Widget()->frameGeometry()))
      << Frame().Widget()->frameGeometry().width() << " x " << Frame().Widget()->frameGeometry().height()
      << " at " << Frame().Widget()->frameGeometry().x() << ", " << Frame().Widget()->frameGeometry().y();
  EXPECT_TRUE(room.contains(frame->geometry()));
  auto* view = dynamic_cast<CVantrelGraphView*>(doc->GetViews()[0]);
  ASSERT_NE(view, nullptr);
  CGNgWaveform* panel = view->GetGraphRoot() ? view->GetGraphRoot()->FindPanel() : nullptr;
  ASSERT_NE(panel, nullptr);
  const vt::Rect plot = panel->m_graph->m_screen->Rect();
  const int labels = TimeLabels(*panel->m_graph->m_timeAxis, plot);
  SCOPED_TRACE(testing::Message() << "plot " << plot.Width() << " x " << plot.Height() << ", " << labels
                                  << " time labels");
  EXPECT_GE(plot.Width(), 300);
  EXPECT_GE(plot.Width(), frame->width() * 2 / 5);
  // Below 600 logical pixels (1920x1080 at 2) the Search pane keeps its form and one row of
  // results above the graphs, which leaves the plot a little less than elsewhere.
  EXPECT_GE(plot.Height(), screen.height() < 600 ? 140 : 150);
  EXPECT_GE(labels, 3);
}

TEST(FirstGraphWindowScales, EveryScaleOfTheUsualScreensGivesAUsablePlot) {
  const struct {
    const char* screen;  // offscreen screen configuration beside this file
    const char* scale;
  } kScreens[] = {{"wide_screen.json", "1"},
                  {"wide_screen.json", "1.25"},
                  {"wide_screen.json", "1.5"},
                  {"wide_screen.json", "2"},
                  {"laptop_screen.json", "1"}};
  std::vector<std::unique_ptr<QProcess>> probes;
  for (const auto& s : kScreens) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
               QStringLiteral("offscreen:configfile=" VT_APP_TEST_SOURCES "/") + QLatin1String(s.screen));
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QLatin1String(s.scale));
    env.insert(QString::fromLatin1(kProbeVariable), QStringLiteral("1"));
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(QCoreApplication::applicationFilePath(),
             {QStringLiteral("--gtest_filter=FirstGraphWindowTest.*")});
    probes.push_back(std::move(p));
  }
  for (size_t i = 0; i < probes.size(); ++i) {
    QProcess& p = *probes[i];
    const bool ended = p.waitForFinished(120000);
    EXPECT_TRUE(ended && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        << kScreens[i].screen << " at " << kScreens[i].scale << ":\n"
        << p.readAll().toStdString();
  }
}

}  // namespace
}  // namespace graph_frame_test
