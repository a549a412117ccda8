// The provider switch, the buffer rule of multiple selections, the filter reading and the real
// dialogs over QFileDialog (see CommonDialogs.h).
#include "platform/gui/CommonDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTreeView>
#include <algorithm>
#include <atomic>

#include "platform/gui/MessageBox.h"
#include "platform/gui/StringTable.h"

namespace vt {

namespace {

std::atomic<CommonDialogs*> g_provider{nullptr};

// The "Subfolder" box of the folder chooser.
constexpr int kIdsSubfolder = 157;

QWidget* OwnerWindow(WindowHandle owner) {
  if (owner == 0) return nullptr;
  auto* widget = static_cast<QWidget*>(WindowNative(owner));
  return widget ? widget->window() : nullptr;
}

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// "text (*.dae *.DAE ...)" entries, both cases of every pattern. Qt takes a type's patterns from
// the entry's last parenthesised group; the dialog shows only the text before it (see
// SetTypes), since the program's texts already name their patterns as a reader expects them
// ("Text Files (*.txt)"), and both would read every pattern twice.
QStringList QtFilters(const std::string& filter) {
  QStringList out;
  for (const FileFilter& f : ParseFileFilter(filter)) {
    QStringList patterns;
    for (const std::string& p : f.patterns) {
      const QString q = Q(p);
      for (const QString& variant : {q.toLower(), q.toUpper()})
        if (!patterns.contains(variant)) patterns << variant;
    }
    out << QStringLiteral("%1 (%2)").arg(Q(f.text), patterns.join(' '));
  }
  // A request that names no type still shows one: an empty type box reads as nothing to choose.
  if (out.isEmpty()) out << QFileDialog::tr("All Files (*)");
  return out;
}

// The request's types in the type box, each as its text reads.
void SetTypes(QFileDialog& dialog, const std::string& filter) {
  dialog.setOption(QFileDialog::HideNameFilterDetails, true);
  dialog.setNameFilters(QtFilters(filter));
}

// Qt's own dialog sizes its type box by the dialog's width, which at its first size cuts a long
// type ("All Data Files (*.dae, *.dev, *.dad, *.dds)"); the box asks room for its longest entry,
// which widens the dialog where needed.
void FitTypeBox(QFileDialog& dialog) {
  auto* box = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  if (!box) return;
  box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  box->setMinimumWidth(box->sizeHint().width());
}

// Qt's own dialog gives its side bar (the places: Computer, the home folder) the width of its
// first entry at the dialog's first size, which at a larger scale cuts the entries' names. The
// bar keeps room for its widest entry, its frame and a scroll bar, taken from the file list.
void FitSideBar(QFileDialog& dialog) {
  auto* bar = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
  if (!bar || !bar->model()) return;
  const int widest = static_cast<QAbstractItemView*>(bar)->sizeHintForColumn(0);
  if (widest <= 0) return;
  const int needed = widest + 2 * bar->frameWidth() + 2 * bar->spacing() +
                     bar->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
  bar->setMinimumWidth(needed);
  auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
  if (!splitter || splitter->indexOf(bar) < 0) return;
  QList<int> sizes = splitter->sizes();
  const int at = splitter->indexOf(bar), other = at == 0 ? 1 : 0;
  if (sizes.size() < 2 || sizes[at] >= needed) return;
  sizes[other] = std::max(0, sizes[other] - (needed - sizes[at]));
  sizes[at] = needed;
  splitter->setSizes(sizes);
}

// Qt's own dialog leaves its type box and its folder box without a buddy label, so a screen
// reader reads a box by its choice; each field is named by the label beside it, as it reads
// (without the mnemonic's ampersand and the closing colon), and the label is made its buddy.
void NameFieldsByTheirLabels(QFileDialog& dialog) {
  static const char* const pairs[][2] = {
      {"lookInLabel", "lookInCombo"}, {"fileNameLabel", "fileNameEdit"}, {"fileTypeLabel", "fileTypeCombo"}};
  for (const auto& [labelName, fieldName] : pairs) {
    auto* label = dialog.findChild<QLabel*>(QLatin1String(labelName));
    auto* field = dialog.findChild<QWidget*>(QLatin1String(fieldName));
    if (!label || !field) continue;
    QString name = label->text();
    name.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    name = name.trimmed();
    if (name.endsWith(QLatin1Char(':'))) name.chop(1);
    if (!label->buddy()) label->setBuddy(field);
    if (field->accessibleName().isEmpty()) field->setAccessibleName(name);
  }
}

// Qt's own dialog (used where the desktop offers none) gives its detail columns widths from sample
// texts, so a longer size, type or date is cut while the names keep room for 26 letters. Once a
// folder is listed, every column but the names takes the width of its texts, the names take the
// rest of the view (at least their own texts' width) and, when that is still too little, the
// dialog widens within its screen; the view's share of the growth is measured again each time.
void FitDetailColumns(QFileDialog& dialog, QTreeView* view, int passes) {
  QHeaderView* header = view->header();
  if (header->count() < 2) return;
  int others = 0;
  for (int column = 1; column < header->count(); ++column) {
    view->resizeColumnToContents(column);
    others += header->sectionSize(column);
  }
  // (Public through the base class; the tree view measures its own rows.)
  const int names =
      std::max(static_cast<QAbstractItemView*>(view)->sizeHintForColumn(0), header->sectionSizeHint(0));
  header->resizeSection(0, std::max(names, view->viewport()->width() - others));
  const int missing = header->length() - view->viewport()->width();
  if (missing <= 0 || passes <= 1) return;
  const QScreen* screen = dialog.screen();
  const int widest = screen ? screen->availableGeometry().width() : dialog.width() + missing;
  if (dialog.width() >= widest) return;
  dialog.resize(std::min(widest, dialog.width() + missing), dialog.height());
  QMetaObject::invokeMethod(
      view, [&dialog, view, passes] { FitDetailColumns(dialog, view, passes - 1); }, Qt::QueuedConnection);
}

void FitDetailColumnsWhenListed(QFileDialog& dialog) {
  auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  auto* model = dialog.findChild<QFileSystemModel*>();
  if (!view || !model) return;
  // The rows of the folder just listed reach the view through the event loop; a folder listed
  // before the dialog shows is fitted once the dialog's loop runs, at its shown size.
  const auto fit = [&dialog, view] {
    QMetaObject::invokeMethod(
        view, [&dialog, view] { FitDetailColumns(dialog, view, 4); }, Qt::QueuedConnection);
  };
  QObject::connect(model, &QFileSystemModel::directoryLoaded, view, fit);
  fit();
}

// Shows a file dialog modally; true for OK.
bool RunFileDialog(QFileDialog& dialog) {
  NameFieldsByTheirLabels(dialog);
  FitTypeBox(dialog);
  // Again once shown, in the font and style the shown dialog has, and whenever the places change
  // (a folder dropped on the bar, the places kept from an earlier dialog).
  const auto refit = [&dialog] {
    QMetaObject::invokeMethod(
        &dialog, [&dialog] { FitSideBar(dialog); }, Qt::QueuedConnection);
  };
  FitSideBar(dialog);
  refit();
  if (auto* bar = dialog.findChild<QListView*>(QStringLiteral("sidebar")); bar && bar->model()) {
    QObject::connect(bar->model(), &QAbstractItemModel::rowsInserted, &dialog, refit);
    QObject::connect(bar->model(), &QAbstractItemModel::dataChanged, &dialog, refit);
    QObject::connect(bar->model(), &QAbstractItemModel::modelReset, &dialog, refit);
  }
  FitDetailColumnsWhenListed(dialog);
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setSizeGripEnabled(true);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace

std::vector<FileFilter> ParseFileFilter(std::string_view filter) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : filter) {
    if (c == '|') {
      parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) parts.push_back(current);
  std::vector<FileFilter> out;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty()) break;  // the closing "||"
    FileFilter f;
    f.text = parts[i];
    std::string pattern;
    for (char c : parts[i + 1] + ";") {
      if (c == ';') {
        if (!pattern.empty()) f.patterns.push_back(pattern);
        pattern.clear();
      } else if (c != ' ') {
        pattern += c;
      }
    }
    out.push_back(std::move(f));
  }
  return out;
}

std::size_t PackedSelectionLength(const std::vector<std::string>& paths) {
  if (paths.empty()) return 1;
  if (paths.size() == 1) return paths[0].size() + 2;
  const std::size_t slash = paths[0].rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : paths[0].substr(0, slash);
  std::size_t length = folder.size() + 1;
  for (const std::string& p : paths) {
    const std::size_t s = p.rfind('/');
    length += (s == std::string::npos ? p.size() : p.size() - s - 1) + 1;
  }
  return length + 1;
}

CommonDialogs* SetCommonDialogs(CommonDialogs* provider) { return g_provider.exchange(provider); }

CommonDialogs& CurrentCommonDialogs() {
  static QtCommonDialogs real;
  CommonDialogs* provider = g_provider.load();
  return provider ? *provider : real;
}

OpenFileResult OpenFiles(const OpenFileRequest& request) {
  OpenFileResult result = CurrentCommonDialogs().ChooseFilesToOpen(request);
  if (request.multiple && PackedSelectionLength(result.paths) > kFileNameBufferChars) {
    result.button = kIdCancel;
    result.paths.clear();
    result.tooManyFiles = true;
  }
  if (result.button != kIdOk) result.paths.clear();
  return result;
}

SaveFileResult SaveFile(const SaveFileRequest& request) {
  return CurrentCommonDialogs().ChooseFileToSave(request);
}

FolderResult ChooseFolder(const FolderRequest& request) {
  FolderResult result = CurrentCommonDialogs().ChooseFolder(request);
  if (!request.showCheckBox) result.checked = false;
  return result;
}

OpenFileResult QtCommonDialogs::ChooseFilesToOpen(const OpenFileRequest& request) {
  OpenFileResult result;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return result;
  QFileDialog dialog(OwnerWindow(request.owner), Q(request.title), Q(request.folder));
  dialog.setObjectName(QStringLiteral("dialog.openfile"));
  SetTypes(dialog, request.filter);
  dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (!RunFileDialog(dialog)) return result;
  result.button = kIdOk;
  for (const QString& f : dialog.selectedFiles()) result.paths.push_back(f.toUtf8().toStdString());
  return result;
}

SaveFileResult QtCommonDialogs::ChooseFileToSave(const SaveFileRequest& request) {
  SaveFileResult result;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return result;
  QFileDialog dialog(OwnerWindow(request.owner), Q(request.title));
  dialog.setObjectName(QStringLiteral("dialog.savefile"));
  SetTypes(dialog, request.filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (!request.path.empty()) dialog.selectFile(Q(request.path));
  if (!RunFileDialog(dialog)) return result;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return result;
  result.button = kIdOk;
  result.path = files.first().toUtf8().toStdString();
  return result;
}

FolderResult QtCommonDialogs::ChooseFolder(const FolderRequest& request) {
  FolderResult result;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return result;
  // Qt's own dialog (not the desktop's), so that the box can join its button row.
  QFileDialog dialog(OwnerWindow(request.owner), Q(request.title), Q(request.startFolder));
  dialog.setObjectName(QStringLiteral("dialog.folder"));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  dialog.setFileMode(QFileDialog::Directory);
  if (!request.startFolder.empty()) dialog.selectFile(Q(request.startFolder));
  QPointer<QCheckBox> box;
  if (request.showCheckBox) {
    box = new QCheckBox(Q(LoadString(kIdsSubfolder)), &dialog);
    box->setObjectName(QStringLiteral("dialog.folder.subfolder"));
    box->setChecked(request.initialCheck);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
      grid->addWidget(box, grid->rowCount(), 0, 1, -1);
  }
  if (!RunFileDialog(dialog)) return result;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.first().isEmpty()) return result;
  result.button = kIdOk;
  result.path = chosen.first().toUtf8().toStdString();
  result.checked = box && box->isChecked();
  return result;
}

}  // namespace vt
