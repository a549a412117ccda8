// The Properties pane (see CCopiablePropertyWnd.h).
#include "app/qt/CCopiablePropertyWnd.h"

#include <QMenu>
#include <QResizeEvent>
#include <string>
#include <vector>

#include "app/CListDoc.h"
#include "app/CVantrelApp.h"
#include "msgdesk/Msgdesk.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/StringTable.h"
#include "platform/gui/qt/PropertyGrid.h"
#include "store/CatalogueLookups.h"

namespace {

constexpr int kMsgProcessingFailed = 10220;

// Loads a string-table entry by id; every group caption and property name in the pane comes
// through here.
QString Text(int id) { return QString::fromStdString(vt::LoadString(uint32_t(id))); }
QString Q(const std::string& text) { return QString::fromStdString(text); }

// Builds the groups of one focused row, property after property.
class GroupBuilder {
 public:
  // The group is added when the builder is made, so each builder owns one top-level group and each
  // later call adds to it in call order.
  GroupBuilder(vt::PropertyGrid* grid, int captionId)
      : grid_(grid), group_(grid->AddGroup(Text(captionId))) {}
  void Add(int nameId, const std::string& value) { grid_->AddProperty(group_, Text(nameId), Q(value)); }
  // A sub-group of entries named by their texts (copied by name), or of titled texts.
  void AddNames(int captionId, const std::vector<std::string>& names, bool evenEmpty) {
    // An empty list is dropped unless evenEmpty is set. With evenEmpty the caption still shows
    // with nothing under it: a tag's file list always appears, while comments appear only when
    // there are some.
    if (names.empty() && !evenEmpty) return;
    QTreeWidgetItem* sub = grid_->AddGroup(Text(captionId), group_);
    // Each entry is its own name with a blank value, so copying it gives the text.
    for (const std::string& n : names) grid_->AddProperty(sub, Q(n), QString(), vt::PropertyGrid::kCopyName);
  }
  void AddTitled(int captionId, const std::vector<std::string>& titles,
                 const std::vector<std::string>& texts) {
    // titles[i] is paired with texts[i]. With 3 titles and 2 texts, the third title gets an empty
    // value, and texts beyond the titles are ignored.
    if (titles.empty()) return;
    QTreeWidgetItem* sub = grid_->AddGroup(Text(captionId), group_);
    for (std::size_t i = 0; i < titles.size(); ++i)
      grid_->AddProperty(sub, Q(titles[i]), Q(i < texts.size() ? texts[i] : std::string()),
                         vt::PropertyGrid::kCopyNameAndValue);
  }

 private:
  vt::PropertyGrid* grid_;
  QTreeWidgetItem* group_;
};

}  // namespace

// Attaches in the constructor and detaches in the destructor, so notifications reach the pane
// exactly while the observer lives; each code is handed to Rebuild.
class CCopiablePropertyWnd::CListDocObserver : public CObserver {
 public:
  CListDocObserver(CCopiablePropertyWnd* wnd, CListDoc* doc) : wnd_(wnd), doc_(doc) { doc_->Attach(this); }
  ~CListDocObserver() override { doc_->Detach(this); }
  void Update(int code) override { wnd_->Rebuild(code); }

 private:
  CCopiablePropertyWnd* wnd_;
  CListDoc* doc_;
};

CCopiablePropertyWnd::CCopiablePropertyWnd(CListDoc* doc, QWidget* parent)
    : QWidget(parent), m_doc(doc), m_grid(new vt::PropertyGrid(this)) {
  setObjectName(QStringLiteral("propertyPane"));
  m_grid->setObjectName(QStringLiteral("propertyGrid"));
  // Read by the pane's caption, its two columns by what they hold (the headers are not shown).
  m_grid->setAccessibleName(Text(144).trimmed());
  m_grid->setHeaderLabels({Text(5082), Text(5083)});
  m_grid->copyMenu = [this](QPoint global) {
    QMenu menu(m_grid);
    menu.setObjectName(QStringLiteral("menu.%1").arg(kMenuCopy));
    // Uses only the first line of the command's string as the menu caption, and falls back to a
    // fixed caption when the table gives nothing.
    QAction* copy = menu.addAction(Text(kCommandCopy).isEmpty() ? QStringLiteral("Copy to clip&board")
                                                                : Text(kCommandCopy).section('\n', 0, 0));
    // exec returns null when the menu is dismissed, so copying happens only when Copy itself was
    // chosen.
    if (menu.exec(global) == copy) CopyToClipboard();
  };
  // Made after the grid exists, because every notification it forwards rebuilds that grid.
  m_observer = std::make_unique<CListDocObserver>(this, doc);
}

// Defined here, where CListDocObserver is complete, as the unique_ptr member needs in order to
// delete it.
CCopiablePropertyWnd::~CCopiablePropertyWnd() = default;

void CCopiablePropertyWnd::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The grid covers the whole pane.
  m_grid->setGeometry(rect());
}

void CCopiablePropertyWnd::CopyToClipboard() {
  // An item marked kCopyNone is skipped without any message.
  if (vt::PropertyGrid::CopyModeOf(m_grid->currentItem()) == vt::PropertyGrid::kCopyNone) return;
  if (!m_grid->CopySelected()) {
    // With no current application, the message gets no owner window (0).
    CVantrelApp* app = CVantrelApp::Current();
    DisplayMessage(app ? app->GetMainWindow() : 0, kMsgProcessingFailed, vt::kMbOk);
  }
}

void CCopiablePropertyWnd::Rebuild(int code) {
  // Index 11 of the channel properties is the batch guid that BuildChannel uses to fetch files; an
  // empty guid means no channel is held.
  const bool channelKnown = !m_doc->m_channelProperties.back().empty();
  // Example: while a channel is shown and channelKnown is true, LIST_NOTIFY_CHANGED keeps
  // Shown::Channel and rebuilds from the current properties; while a row is shown, the same code
  // switches to Shown::Nothing.
  switch (code) {
    case LIST_NOTIFY_CURRENT:
      m_shown = Shown::Row;
      break;
    case LIST_NOTIFY_CHANNEL:
      m_shown = channelKnown ? Shown::Channel : Shown::Nothing;
      break;
    case LIST_NOTIFY_CHANGED:
    case LIST_NOTIFY_COLUMNS:
      // The list's rows are fetched again and none has the focus; a graph window's channel
      // stays while the catalogue still knows it.
      if (m_shown == Shown::Row || !channelKnown) m_shown = Shown::Nothing;
      break;
    default:
      // Any other code returns before the grid is touched.
      return;  // nothing in focus changed
  }
  // Emptied again, the grid would be told to a reader as changed at each step of the navigation.
  if (m_shown == Shown::Nothing && m_grid->topLevelItemCount() == 0) return;
  // Otherwise the grid is always cleared and refilled, even when it shows the same thing as
  // before.
  m_grid->RemoveAll();
  if (m_shown == Shown::Row)
    BuildRow(m_doc->m_currentItem);
  else if (m_shown == Shown::Channel)
    BuildChannel();
  m_grid->update();
}

void CCopiablePropertyWnd::BuildRow(int row) {
  // A row out of range, such as -1 with no focus, leaves the grid empty after RemoveAll.
  if (row < 0 || row >= m_doc->GetItemCount()) return;
  const CListDoc& d = *m_doc;
  const vt::CatalogueSources sources = d.Sources();
  const std::string guid = d.GetItemBatchGuid(row);
  std::vector<std::string> fileNames;
  // File names are fetched only in the kinds that list them, when their sub-group is added.
  const auto batchFiles = [&] {
    GetBatchFileNames(sources, guid, fileNames);
    return fileNames;
  };
  // Instrument name, instrument type and data kind are added together at the place each kind calls
  // this.
  const auto common = [&](GroupBuilder& g) {
    g.Add(608, d.GetItemInstrumentName(row));
    g.Add(609, d.GetItemInstrumentType(row));
    g.Add(606, d.GetItemDataKindText(row));
  };
  // Each list kind chooses its group caption and the order of its properties; kinds not named here
  // leave the grid empty.
  switch (d.m_listKind) {
    case LIST_KIND_TAG: {
      GroupBuilder g(m_grid, 900);
      g.Add(1010, d.GetItemTagName(row));
      g.Add(1011, d.GetItemTagNo(row));
      g.Add(1012, d.GetItemChannelName(row));
      g.Add(603, d.GetItemStartTimeText(row));
      g.Add(604, d.GetItemStopTimeText(row));
      g.Add(605, d.GetItemIntervalText(row));
      common(g);
      g.Add(607, d.GetItemPowerFailureText(row));
      g.Add(1013, d.GetItemBatchName(row));
      g.AddNames(620, batchFiles(), true);
      break;
    }
    case LIST_KIND_ALARM: {
      GroupBuilder g(m_grid, 901);
      g.Add(1010, d.GetItemTagName(row));
      g.Add(1012, d.GetItemChannelName(row));
      g.Add(611, d.GetItemAlarmStatusText(row));
      g.Add(612, d.GetItemAlarmLevelText(row));
      g.Add(613, d.GetItemAlarmTypeText(row));
      g.Add(614, d.GetItemAlarmTimeText(row));
      common(g);
      g.Add(1013, d.GetItemBatchName(row));
      std::string name;
      // Alarms and messages name a single file, looked up by id and shown as a plain property
      // rather than a sub-group.
      GetFileName(sources, d.GetItemFileId(row), name);
      g.Add(620, name);
      break;
    }
    case LIST_KIND_DISPLAY_GROUP: {
      GroupBuilder g(m_grid, 902);
      g.Add(1014, d.GetItemGroupName(row));
      g.Add(624, std::to_string(d.GetItemGroupNo(row)));
      g.Add(910, std::to_string(CountDisplayGroupChannels(sources, guid, d.GetItemGroupNo(row))));
      g.Add(603, d.GetItemStartTimeText(row));
      g.Add(604, d.GetItemStopTimeText(row));
      common(g);
      g.Add(1013, d.GetItemBatchName(row));
      g.AddNames(620, batchFiles(), true);
      break;
    }
    case LIST_KIND_MESSAGE: {
      GroupBuilder g(m_grid, 903);
      g.Add(1015, d.GetItemMessageText(row));
      g.Add(618, d.GetItemMessageTimeText(row));
      g.Add(617, d.GetItemUserName(row));
      g.Add(619, d.GetItemWriteGroupText(row));
      common(g);
      g.Add(1013, d.GetItemBatchName(row));
      std::string name;
      GetMessageFileName(sources, d.GetItemMessageId(row), name);
      g.Add(620, name);
      break;
    }
    case LIST_KIND_FILE: {
      GroupBuilder g(m_grid, 904);
      g.Add(620, d.GetItemFileName(row));
      g.Add(625, d.GetItemSerialNo(row));
      g.Add(622, d.GetItemStartTimeText(row));
      g.Add(623, d.GetItemStopTimeText(row));
      g.Add(607, d.GetItemPowerFailureText(row));
      common(g);
      g.Add(1013, d.GetItemBatchName(row));
      // The file's header, start, stop, count and corrected values are filled by one lookup; its
      // batch comments appear only when there are some.
      std::string header, start, stop, count, corrected;
      GetFileProperties(sources, d.GetItemFileId(row), header, start, stop, count, corrected);
      g.Add(911, header);
      g.Add(912, start);
      g.Add(913, stop);
      g.Add(914, count);
      g.Add(916, corrected);
      std::vector<std::string> comments;
      GetFileBatchComments(sources, d.GetItemFileId(row), comments);
      g.AddNames(915, comments, false);
      break;
    }
    case LIST_KIND_BATCH: {
      GroupBuilder g(m_grid, 905);
      g.Add(625, d.GetItemSerialNo(row));
      g.Add(603, d.GetItemStartTimeText(row));
      g.Add(604, d.GetItemStopTimeText(row));
      g.Add(607, d.GetItemPowerFailureText(row));
      common(g);
      g.Add(1013, d.GetItemBatchName(row));
      std::string startUser, stopUser, corrected;
      GetBatchUserNames(sources, guid, startUser, stopUser, corrected);
      g.Add(918, startUser);
      g.Add(919, stopUser);
      g.Add(916, corrected);
      // A batch shows its titled texts, then its comments when present, then its files, which are
      // always shown.
      std::vector<std::string> titles, texts, comments;
      GetBatchTexts(sources, guid, titles, texts);
      g.AddTitled(917, titles, texts);
      GetBatchComments(sources, guid, comments);
      g.AddNames(915, comments, false);
      g.AddNames(620, batchFiles(), true);
      break;
    }
    default:
      break;  // deleted data, saved conditions and graphs have no properties
  }
}

void CCopiablePropertyWnd::BuildChannel() {
  // Entries 0 to 10 pair in order with the ids below, under the same caption as a tag row; entry
  // 11 is not shown and serves only as the guid used to fetch the files.
  const std::array<std::string, 12>& p = m_doc->m_channelProperties;
  GroupBuilder g(m_grid, 900);
  const int names[11] = {1010, 1011, 1012, 603, 604, 605, 608, 609, 606, 607, 1013};
  for (int i = 0; i < 11; ++i) g.Add(names[i], p[std::size_t(i)]);
  std::vector<std::string> files;
  GetBatchFileNames(m_doc->Sources(), p[11], files);
  g.AddNames(620, files, true);
}
