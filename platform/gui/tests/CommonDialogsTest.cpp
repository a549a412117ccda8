// Common dialogs: the file-name buffer rule of multiple selections (one character past the
// limit refuses the whole selection), the program's filter strings, the scripted provider, and
// the detail columns, the type box and the side bar of Qt's own Open dialog.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QProcess>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/gui/CommonDialogs.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/PrinterSetup.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/StringTable.h"
#include "platform/gui/qt/HostAccessible.h"
#include "platform/gui/testing/GuiTestSupport.h"
#include "platform/gui/testing/ScriptedCommonDialogs.h"
#include "testing/TempFolder.h"

namespace vt {
namespace {

// n files of one folder whose packed length is exactly total characters.
std::vector<std::string> SelectionOfLength(std::size_t total) {
  const std::string folder = "/data/in";  // 8 + 1
  std::vector<std::string> paths;
  std::size_t used = folder.size() + 1 + 1;  // folder, its terminator and the final one
  while (used + 101 <= total - 101 || paths.size() < 2) {
    paths.push_back(folder + "/" + std::string(100, 'a' + char(paths.size() % 26)) +
                    std::to_string(paths.size()));
    used += paths.back().size() - folder.size() - 1 + 1;
  }
  const std::size_t rest = total - used;  // the last name with its terminator
  paths.push_back(folder + "/" + std::string(rest - 1, 'z'));
  return paths;
}

TEST(CommonDialogsTest, AMultipleSelectionMustFitTheFileNameBuffer) {
  for (std::size_t total : {kFileNameBufferChars, kFileNameBufferChars + 1}) {
    SCOPED_TRACE(total);
    const std::vector<std::string> paths = SelectionOfLength(total);
    ASSERT_EQ(PackedSelectionLength(paths), total);
    ScriptedCommonDialogs script;
    script.QueueFiles(paths);
    OpenFileRequest request;
    request.multiple = true;
    const OpenFileResult result = OpenFiles(request);
    const bool fits = total <= kFileNameBufferChars;
    EXPECT_EQ(result.button, fits ? kIdOk : kIdCancel);
    EXPECT_EQ(result.tooManyFiles, !fits);
    EXPECT_EQ(result.paths.size(), fits ? paths.size() : 0u);
  }
  // One file takes its path and two terminators; a single selection has no limit to check.
  EXPECT_EQ(PackedSelectionLength({"/a/b.dae"}), 10u);
  ScriptedCommonDialogs script;
  script.QueueFiles({"/x/" + std::string(kFileNameBufferChars, 'f')});
  EXPECT_EQ(OpenFiles(OpenFileRequest{}).button, kIdOk);
}

TEST(CommonDialogsTest, TheDataFileFilterReadsAsThreeFilters) {
  const std::vector<FileFilter> filters = ParseFileFilter(LoadString(400));
  ASSERT_EQ(filters.size(), 3u);
  EXPECT_EQ(filters[0].text, "All Data Files (*.dae, *.dev, *.dad, *.dds)");
  EXPECT_EQ(filters[0].patterns, (std::vector<std::string>{"*.dae", "*.dev", "*.dad", "*.dds"}));
  EXPECT_EQ(filters[1].patterns, (std::vector<std::string>{"*.dae", "*.dev"}));
  EXPECT_EQ(filters[2].patterns, (std::vector<std::string>{"*.dad", "*.dds"}));
}

TEST(CommonDialogsTest, TheFolderBoxIsOnlyReportedWhenShown) {
  ScriptedCommonDialogs script;
  script.QueueFolder("/data/in", true);
  script.QueueFolder("/data/in", true);
  FolderRequest request;
  request.showCheckBox = true;
  EXPECT_TRUE(ChooseFolder(request).checked);
  request.showCheckBox = false;
  const FolderResult plain = ChooseFolder(request);
  EXPECT_EQ(plain.button, kIdOk);
  EXPECT_FALSE(plain.checked);
  EXPECT_EQ(ChooseFolder(request).button, kIdCancel);  // the script has run out
  EXPECT_EQ(script.FolderRequests().size(), 3u);
}

// Qt's own Open dialog over a folder of recorder files: once the folder is listed, the size,
// type and date columns are as wide as their texts and every column shows in the view (the date
// column was cut at its sample width).
TEST(CommonDialogsTest, TheOpenDialogsColumnsFitTheirTexts) {
  vt_test::TempFolder folder;
  for (const char* name : {"A.DAE", "LINE 1 BOILER.DAD", "B.DDS"}) folder.Write(name, std::string(3000, 'x'));
  std::vector<std::string> problems;
  bool inspected = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = dialog->findChild<QFileSystemModel*>();
    if (!view || !model) {
      problems.push_back("not Qt's own dialog");
      dialog->reject();
      return;
    }
    const QModelIndex root = view->rootIndex();
    if (model->rowCount(root) < 3) return;  // still listing
    poll.stop();
    QHeaderView* header = view->header();
    const auto unfit = [&] {
      std::vector<std::string> found;
      for (int column = 1; column < header->count(); ++column)
        for (int row = 0; row < model->rowCount(root); ++row) {
          const QString text = model->index(row, column, root).data().toString();
          const int needed = view->fontMetrics().horizontalAdvance(text);
          if (header->sectionSize(column) < needed)
            found.push_back(text.toStdString() + " cut to " + std::to_string(header->sectionSize(column)));
        }
      if (header->length() > view->viewport()->width())
        found.push_back("columns reach past the view: " + std::to_string(header->length()) + " > " +
                        std::to_string(view->viewport()->width()));
      return found;
    };
    // The fit follows the listing (the columns' texts come as the model learns of each file):
    // looked at until it holds, however long a loaded machine takes.
    PumpUntil([&] { return unfit().empty(); }, 30000);
    problems = unfit();
    inspected = true;
    dialog->reject();
  });
  poll.start(20);
  OpenFileRequest request;
  request.folder = folder.path();
  request.filter = "Data files (*.DAE;*.DAD;*.DDS)|*.DAE;*.DAD;*.DDS||";
  QtCommonDialogs real;
  EXPECT_EQ(real.ChooseFilesToOpen(request).button, kIdCancel);
  EXPECT_TRUE(inspected);
  EXPECT_EQ(problems, std::vector<std::string>{});
}

// The program's open and save dialogs: the type box lists every type of the request once, as its
// text reads (the patterns Qt filters by are not shown again behind it; the first chosen), or all
// files where the request names none (a box left empty reads as nothing to
// choose), and a screen reader reads the box and the name field by their labels, the box's
// choice as its value.
TEST(CommonDialogsTest, TheTypeBoxListsTheTypesAndIsNamedByItsLabel) {
  InstallInPlaceComboFactory();  // as the program does once it made the application
  struct Case {
    bool save;
    std::string filter;
    std::vector<std::string> types;
  };
  const Case cases[] = {
      {false,
       LoadString(400),
       {"All Data Files (*.dae, *.dev, *.dad, *.dds)", "Event Data Files (*.dae, *.dev)",
        "Display Data Files (*.dad, *.dds)"}},
      {true, LoadString(3171), {"Text Files (*.txt)"}},
      {false, "", {"All Files"}},
      {true, "", {"All Files"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter + (c.save ? " save" : " open"));
    std::vector<std::string> types;
    QString name, value, fileName;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      if (auto* field = dialog->findChild<QWidget*>(QStringLiteral("fileNameEdit")))
        if (QAccessibleInterface* object = QAccessible::queryAccessibleInterface(field))
          fileName = object->text(QAccessible::Name);
      if (auto* box = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
        for (int i = 0; i < box->count(); ++i) types.push_back(box->itemText(i).toStdString());
        if (QAccessibleInterface* object = QAccessible::queryAccessibleInterface(box)) {
          name = object->text(QAccessible::Name);
          value = object->text(QAccessible::Value);
        }
      }
      dialog->reject();
    });
    poll.start(20);
    QtCommonDialogs real;
    if (c.save) {
      SaveFileRequest request;
      request.filter = c.filter;
      EXPECT_EQ(real.ChooseFileToSave(request).button, kIdCancel);
    } else {
      OpenFileRequest request;
      request.filter = c.filter;
      EXPECT_EQ(real.ChooseFilesToOpen(request).button, kIdCancel);
    }
    EXPECT_EQ(types, c.types);
    EXPECT_EQ(name.toStdString(), "Files of type");
    EXPECT_EQ(fileName.toStdString(), "File name");
    EXPECT_EQ(value.toStdString(), c.types.front());
  }
}

// Every drop-down of Qt's dialogs that the program opens (Open, Save, Print Setup, Print and its
// printer's properties) says what it is for: named by its label, by the label beside it where no
// label names it as its buddy (Qt's page layout box named both of its drop-downs by the box's
// title), and Print Setup's units, which show no label, by what they set; never by the choice it
// shows, which a reader reads as its value and which tells nothing of what is chosen.
TEST(CommonDialogsTest, EveryDropDownOfTheDialogsIsNamedForWhatItChooses) {
  InstallInPlaceComboFactory();  // as the program does once it made the application
  std::vector<std::string> problems;
  std::map<std::string, std::map<std::string, std::string>> named;  // dialog: box: name
  bool propertiesOpened = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog || !dialog->isVisible()) return;
    const std::string what = dialog->metaObject()->className();
    std::set<QString> labels;
    for (const QLabel* label : dialog->findChildren<QLabel*>())
      labels.insert(label->text().remove(QLatin1Char('&')).remove(QLatin1Char(':')).trimmed());
    std::map<QString, int> uses;
    for (QComboBox* box : dialog->findChildren<QComboBox*>()) {
      if (!box->isVisibleTo(dialog) || box->window() != dialog) continue;
      QAccessibleInterface* object = QAccessible::queryAccessibleInterface(box);
      if (!object) continue;
      const QString name = object->text(QAccessible::Name), value = box->currentText();
      named[what][box->objectName().toStdString()] = name.toStdString();
      ++uses[name];
      if (name.trimmed().isEmpty())
        problems.push_back(what + ": " + box->objectName().toStdString() + " has no name");
      else if (name == value && !labels.count(name))
        problems.push_back(what + ": " + box->objectName().toStdString() + " is named by its choice " +
                           name.toStdString());
    }
    for (const auto& [name, n] : uses)
      if (n > 1)
        problems.push_back(what + ": " + std::to_string(n) + " drop-downs named " + name.toStdString());
    // The print dialog's printer properties, a dialog of their own with the paper's drop-downs.
    auto* properties = dialog->findChild<QAbstractButton*>(QStringLiteral("properties"));
    if (properties && properties->isEnabled() && properties->isVisibleTo(dialog) && !propertiesOpened) {
      propertiesOpened = true;
      QTimer::singleShot(0, properties, [properties] { properties->click(); });
      return;
    }
    static_cast<QDialog*>(dialog)->reject();
  });
  poll.start(20);
  QtCommonDialogs real;
  EXPECT_EQ(real.ChooseFilesToOpen(OpenFileRequest{}).button, kIdCancel);
  EXPECT_EQ(real.ChooseFileToSave(SaveFileRequest{}).button, kIdCancel);
  PageSetupRequest pageSetup;
  pageSetup.setup = CurrentPrinterSetup();
  EXPECT_EQ(real.ChoosePageSetup(pageSetup).button, kIdCancel);
  PrintDialogRequest print;
  print.setup = CurrentPrinterSetup();
  EXPECT_EQ(real.ChoosePrint(print).button, kIdCancel);
  EXPECT_EQ(problems, std::vector<std::string>{});
  EXPECT_EQ(named["QPageSetupDialog"]["unitCombo"], "Units");
  EXPECT_EQ(named["QPageSetupDialog"]["pageSizeCombo"], "Page size");
  EXPECT_EQ(named["QPageSetupDialog"]["pagesPerSheetCombo"], "Pages per sheet");
  EXPECT_EQ(named["QPrintPropertiesDialog"]["unitCombo"], "Units");
  EXPECT_EQ(named["QFileDialog"]["fileTypeCombo"], "Files of type");
}

// How many pixels of an entry's text its list view leaves out where it shows it (0: it reads
// whole), as the view's style lays the entry out in the part of the view that shows.
int TextCut(const QListView* view, const QModelIndex& index) {
  struct Options : QStyledItemDelegate {
    using QStyledItemDelegate::initStyleOption;
  } options;
  QStyleOptionViewItem option;
  option.initFrom(view);
  option.font = view->font();
  const int icon = view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
  option.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(icon, icon);
  options.initStyleOption(&option, index);
  option.rect = view->visualRect(index).intersected(view->viewport()->rect());
  const QRect text = view->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, view);
  const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  return std::max(0, option.fontMetrics.horizontalAdvance(option.text) - (text.width() - 2 * margin));
}

// The Open dialog's type box at one scale: every type reads once, as its text, and whole in the
// box, the box lies whole in the dialog, and each type lists its own files, whatever the letter
// case of their names; the side bar's places ("Computer" among them) read whole too.
// One process has one scale, so TheTypeBoxFitsItsLongestTypeAtEveryScale runs this probe in a
// process of its own per scale.
constexpr const char* kTypeBoxProbe = "VT_TYPE_BOX_PROBE";

TEST(CommonDialogsTypeBoxProbe, EveryTypeReadsWholeAndListsItsFiles) {
  if (qEnvironmentVariableIsEmpty(kTypeBoxProbe))
    GTEST_SKIP() << "run by TheTypeBoxFitsItsLongestTypeAtEveryScale";
  vt_test::TempFolder folder, elsewhere;
  for (const char* name : {"a.dae", "B.DEV", "c.dad", "D.DDS", "E.DAE", "f.txt"}) folder.Write(name, "x");
  const std::vector<std::string> lists[] = {
      {"B.DEV", "D.DDS", "E.DAE", "a.dae", "c.dad"}, {"B.DEV", "E.DAE", "a.dae"}, {"D.DDS", "c.dad"}};
  // The program's types, and the same types worded at length, as a translation may word them.
  std::string longer;
  for (const FileFilter& f : ParseFileFilter(LoadString(400))) {
    longer += "Recorder files of every line and plant, " + f.text + "|";
    for (const std::string& p : f.patterns) longer += p + ";";
    longer += "|";
  }
  for (const std::string& filter : {LoadString(400), longer + "|"}) {
    SCOPED_TRACE(filter);
    const std::vector<FileFilter> types = ParseFileFilter(filter);
    std::vector<std::string> problems;
    bool inspected = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
      auto* model = dialog->findChild<QFileSystemModel*>();
      auto* box = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      if (!view || !model || !box) {
        problems.push_back("not Qt's own dialog");
        dialog->reject();
        return;
      }
      if (model->rowCount(view->rootIndex()) < 5) return;  // still listing
      poll.stop();
      EXPECT_TRUE(RunPostedCalls());  // the layout settles once shown
      if (box->count() != int(std::size(lists)) || types.size() != std::size(lists))
        problems.push_back("types: " + std::to_string(box->count()));
      const QRect inDialog(box->mapTo(dialog, QPoint(0, 0)), box->size());
      if (!dialog->rect().contains(inDialog)) problems.push_back("the box reaches past the dialog");
      for (int i = 0; i < box->count() && i < int(std::size(lists)); ++i) {
        dialog->selectNameFilter(dialog->nameFilters().at(i));
        EXPECT_TRUE(RunPostedCalls());
        const QString text = box->itemText(i);
        if (text.toStdString() != types[size_t(i)].text) problems.push_back("reads " + text.toStdString());
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        option.frame = box->hasFrame();
        option.currentText = text;
        const QRect field =
            box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        const int needed = box->fontMetrics().horizontalAdvance(text);
        if (field.width() < needed)
          problems.push_back(text.toStdString() + " cut: " + std::to_string(field.width()) + " < " +
                             std::to_string(needed));
        const auto listing = [&] {
          std::vector<std::string> names;
          const QModelIndex root = view->rootIndex();
          for (int row = 0; row < model->rowCount(root); ++row)
            names.push_back(model->index(row, 0, root).data().toString().toStdString());
          std::sort(names.begin(), names.end());
          return names;
        };
        // The model lists the folder again under the new type: looked at until it has.
        PumpUntil([&] { return listing() == lists[i]; }, 30000);
        const std::vector<std::string> listed = listing();
        if (listed != lists[i]) {
          std::string names;
          for (const std::string& n : listed) names += " " + n;
          problems.push_back(text.toStdString() + " lists" + names);
        }
      }
      // A place with a long name, as the user may drop a folder on the bar, reads whole too.
      const QString place =
          QString::fromStdString(elsewhere.path()) + QStringLiteral("/Recorder files of every plant");
      QDir().mkpath(place);
      // (Qt keeps the places in the user's settings: the test puts them back as they were.)
      const QList<QUrl> places = dialog->sidebarUrls();
      dialog->setSidebarUrls(QList<QUrl>(places) << QUrl::fromLocalFile(place));
      EXPECT_TRUE(RunPostedCalls());
      if (auto* bar = dialog->findChild<QListView*>(QStringLiteral("sidebar")); bar && bar->model()) {
        if (bar->model()->rowCount() < 2) problems.push_back("the side bar lists no places");
        for (int row = 0; row < bar->model()->rowCount(); ++row) {
          const QModelIndex index = bar->model()->index(row, 0);
          if (const int cut = TextCut(bar, index))
            problems.push_back("side bar's " + index.data().toString().toStdString() + " cut by " +
                               std::to_string(cut));
        }
      } else {
        problems.push_back("no side bar");
      }
      dialog->setSidebarUrls(places);
      inspected = true;
      dialog->reject();
    });
    poll.start(20);
    OpenFileRequest request;
    request.folder = folder.path();
    request.filter = filter;
    QtCommonDialogs real;
    EXPECT_EQ(real.ChooseFilesToOpen(request).button, kIdCancel);
    EXPECT_TRUE(inspected);
    EXPECT_EQ(problems, std::vector<std::string>{});
  }
}

TEST(CommonDialogsTest, TheTypeBoxFitsItsLongestTypeAtEveryScale) {
  const char* const scales[] = {"1", "1.5", "2"};
  std::vector<std::unique_ptr<QProcess>> probes;
  for (const char* scale : scales) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QLatin1String(scale));
    env.insert(QString::fromLatin1(kTypeBoxProbe), QStringLiteral("1"));
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(QCoreApplication::applicationFilePath(),
             {QStringLiteral("--gtest_filter=CommonDialogsTypeBoxProbe.*")});
    probes.push_back(std::move(p));
  }
  for (size_t i = 0; i < probes.size(); ++i) {
    QProcess& p = *probes[i];
    const bool ended = p.waitForFinished(120000);
    const std::string output = p.readAll().toStdString();
    EXPECT_TRUE(ended && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        << "at " << scales[i] << ":\n"
        << output;
    EXPECT_EQ(output.find("[  SKIPPED ]"), std::string::npos) << output;
  }
}

}  // namespace
}  // namespace vt
