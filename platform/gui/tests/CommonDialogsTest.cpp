// Common dialogs: the file-name buffer rule of multiple selections (one character past the
// limit refuses the whole selection), the program's filter strings, the scripted provider, and
// the detail columns of Qt's own Open dialog.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <string>
#include <vector>

#include "platform/gui/CommonDialogs.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/StringTable.h"
#include "platform/gui/qt/HostAccessible.h"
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
    PumpBriefly(100);                       // the fit follows the listing
    QHeaderView* header = view->header();
    for (int column = 1; column < header->count(); ++column)
      for (int row = 0; row < model->rowCount(root); ++row) {
        const QString text = model->index(row, column, root).data().toString();
        const int needed = view->fontMetrics().horizontalAdvance(text);
        if (header->sectionSize(column) < needed)
          problems.push_back(text.toStdString() + " cut to " + std::to_string(header->sectionSize(column)));
      }
    if (header->length() > view->viewport()->width())
      problems.push_back("columns reach past the view: " + std::to_string(header->length()) + " > " +
                         std::to_string(view->viewport()->width()));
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

// The program's open and save dialogs: the type box lists every type of the request (the first
// chosen), or all files where the request names none (a box left empty reads as nothing to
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
       {"All Data Files (*.dae, *.dev, *.dad, *.dds) (*.dae *.DAE *.dev *.DEV *.dad *.DAD *.dds *.DDS)",
        "Event Data Files (*.dae, *.dev) (*.dae *.DAE *.dev *.DEV)",
        "Display Data Files (*.dad, *.dds) (*.dad *.DAD *.dds *.DDS)"}},
      {true, LoadString(3171), {"Text Files (*.txt) (*.txt *.TXT)"}},
      {false, "", {"All Files (*)"}},
      {true, "", {"All Files (*)"}},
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

}  // namespace
}  // namespace vt
