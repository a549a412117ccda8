// A tree's node unfolded or folded, heard on the desktop's accessibility bus as a screen reader
// hears it: once, as the node's expanded state changing, with the state it now has. Qt's own
// bridge passes on some state changes and drops the expanded one; the program sends that one
// itself where the bridge drops it, and a bridge that passes it on must not have it told twice.
// A listener on the bus (atspi_events.py) prints each expanded and checked state change of this
// process; a check box toggled after the node's changes marks the end of what they sent, the bus
// keeping one sender's signals in order. Runs under xvfb_accessibility.sh, which starts the buses;
// skipped elsewhere.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdlib>
#include <string>

#include "platform/gui/PumpUntil.h"
#include "platform/gui/qt/TreeExpansion.h"

namespace {

class AtspiExpansionTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* bus = std::getenv("VT_ATSPI_BUS");
    const char* tree = std::getenv("VT_ATSPI_TREE");
    if (!bus || std::string(bus) != "1" || !tree)
      GTEST_SKIP() << "no accessibility bus (run by xvfb_accessibility.sh)";
    // The listener lies beside the tree reader.
    script_ = QString::fromLocal8Bit(tree).replace(QStringLiteral("atspi_tree.py"),
                                                   QStringLiteral("atspi_events.py"));
  }
  void TearDown() override {
    if (listener_.state() != QProcess::NotRunning) {
      listener_.kill();
      listener_.waitForFinished();
    }
  }

  // The lines the listener printed so far (the program answers its questions meanwhile).
  QStringList Heard() {
    heard_ += QString::fromUtf8(listener_.readAllStandardOutput());
    return heard_.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  bool HeardLine(const QString& line, int timeoutMs) {
    return vt::PumpUntil([&] { return Heard().contains(line); }, timeoutMs);
  }

  QString script_;
  QProcess listener_;
  QString heard_;
};

TEST_F(AtspiExpansionTest, ANodeUnfoldedOrFoldedIsHeardOnceOnTheBus) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* tree = new QTreeWidget(&window);
  tree->setHeaderHidden(true);
  auto* node = new QTreeWidgetItem(tree, {QStringLiteral("Instrument")});
  new QTreeWidgetItem(node, {QStringLiteral("Tag")});
  new QTreeWidgetItem(node, {QStringLiteral("Alarm")});
  auto* marker = new QCheckBox(QStringLiteral("Marker"), &window);
  auto* end = new QCheckBox(QStringLiteral("End"), &window);
  layout->addWidget(tree);
  layout->addWidget(marker);
  layout->addWidget(end);
  vt::TellTreeExpansion(tree);
  window.show();
  QApplication::setActiveWindow(&window);
  tree->setCurrentItem(node);
  tree->setFocus();

  listener_.start(QStringLiteral("/usr/bin/python3"),
                  {script_, QString::number(QCoreApplication::applicationPid())});
  ASSERT_TRUE(HeardLine(QStringLiteral("listening"), 60000))
      << listener_.readAllStandardError().toStdString();
  // Qt's bridge sends a state change once it has learnt that a client listens: the marker is
  // toggled until one is heard.
  const auto markers = [&] { return int(Heard().filter(QStringLiteral("checked ")).size()); };
  for (int attempt = 0; attempt < 60 && markers() == 0; ++attempt) {
    marker->toggle();
    vt::PumpUntil([&] { return markers() > 0; }, 1000);
  }
  ASSERT_GT(markers(), 0) << Heard().join(QLatin1Char('\n')).toStdString();

  const QModelIndex index = tree->model()->index(0, 0);
  tree->expand(index);
  tree->collapse(index);
  tree->expand(index);
  end->toggle();
  ASSERT_TRUE(HeardLine(QStringLiteral("checked 1 check box | End"), 60000))
      << Heard().join(QLatin1Char('\n')).toStdString();
  const QStringList expanded = Heard().filter(QStringLiteral("expanded "));
  // Unfolded, folded, unfolded: each told once, on the node's cell, with its state then.
  EXPECT_EQ(expanded.join(QLatin1Char('\n')).toStdString(),
            "expanded 1 table cell | Instrument\n"
            "expanded 0 table cell | Instrument\n"
            "expanded 1 table cell | Instrument")
      << Heard().join(QLatin1Char('\n')).toStdString();
}

}  // namespace
