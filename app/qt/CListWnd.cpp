// The Search pane and its search conditions (see CListWnd.h).
#include "app/qt/CListWnd.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeView>
#include <cassert>
#include <utility>
#include <vector>

#include "app/CListDoc.h"
#include "app/CNavigationDoc.h"
#include "app/qt/CListReportWnd.h"
#include "app/qt/CSearchConditionSaveDialog.h"
#include "app/qt/SpokenName.h"
#include "platform/base/TimeEngine.h"
#include "platform/gui/StringTable.h"
#include "platform/gui/qt/DateTimeSections.h"
#include "platform/gui/qt/EnabledAsWhole.h"
#include "platform/gui/qt/ReportView.h"
#include "platform/gui/qt/TextLimits.h"
#include "platform/gui/qt/WhiteSurface.h"
#include "recorder/SharedTimeZone.h"
#include "store/CatalogueLookups.h"
#include "store/StoreClock.h"

namespace {

QString Text(int id) { return QString::fromStdString(vt::LoadString(uint32_t(id))); }

using Entries = std::vector<std::pair<int, int>>;  // caption string, value

void Choose(QComboBox* combo, int value) {
  const int index = combo->findData(value);
  combo->setCurrentIndex(index < 0 ? 0 : index);
}

// The entries as the drop-down's items, and the choice made among them: the item of the value,
// else the first. Every change of a drop-down's list and choice is told to a reader, and the
// search kinds are filled again at each step through the Navigation tree: an item already in place
// stays as it is, another takes its row in place, and only rows past the choice come or go, so
// that a new choice is told once and an equal one not at all (a row coming or going before the
// choice would tell the choice again).
void Fill(QComboBox* combo, const Entries& entries, int value = -1) {
  auto* model = qobject_cast<QStandardItemModel*>(combo->model());
  assert(model);  // a drop-down's own model
  const int rows = int(entries.size());
  // The rows taken in place are told as one change of the list.
  int first = -1, last = -1;
  {
    const QSignalBlocker quiet(model);
    for (int row = 0; row < rows && row < combo->count(); ++row) {
      const auto& [caption, v] = entries[size_t(row)];
      if (combo->itemData(row).toInt() == v && combo->itemText(row) == Text(caption)) continue;
      model->setItemData(model->index(row, 0), {{Qt::DisplayRole, Text(caption)}, {Qt::UserRole, v}});
      first = first < 0 ? row : first;
      last = row;
    }
  }
  if (first >= 0) emit model->dataChanged(model->index(first, 0), model->index(last, 0));
  if (combo->count() > rows) model->removeRows(rows, combo->count() - rows);
  if (combo->count() < rows) {
    QList<QStandardItem*> items;
    for (int row = combo->count(); row < rows; ++row) {
      auto* item = new QStandardItem(Text(entries[size_t(row)].first));
      item->setData(entries[size_t(row)].second, Qt::UserRole);
      items << item;
    }
    model->invisibleRootItem()->insertRows(combo->count(), items);
  }
  Choose(combo, value);
}

int Value(const QComboBox* combo) { return combo->currentData().toInt(); }

const Entries kTargetsByKind[10] = {
    {{1010, 1}, {1012, 3}, {1013, 4}},               // none
    {{1010, 1}, {1011, 2}, {1012, 3}, {1013, 4}},    // tags
    {{1010, 1}, {1012, 3}, {1013, 4}},               // alarms
    {{1014, 5}, {1013, 4}},                          // display groups
    {{1015, 6}, {1016, 7}, {1013, 4}},               // messages
    {{1017, 8}, {1013, 4}},                          // files
    {{1013, 4}, {3250, 12}, {3251, 13}},             // continuous data
    {{1010, 1}, {1012, 3}, {1013, 4}},               // deleted data
    {{1010, 1}, {1012, 3}, {1013, 4}},               // saved conditions
    {{1010, 1}, {1018, 9}, {1019, 10}, {1020, 11}},  // saved graphs
};

const QDateTime kEarliest(QDate(1990, 1, 1), QTime(0, 0, 0), Qt::UTC);
const QDateTime kLatest(QDate(2030, 12, 31), QTime(23, 59, 59), Qt::UTC);

// Every name of the pane passes through SpokenName.
QString LabelName(const QLabel* label) { return SpokenName(label->text()); }

QDateTimeEdit* NewPicker(QWidget* parent, const char* name, const QString& format) {
  auto* picker = new QDateTimeEdit(parent);
  picker->setObjectName(QString::fromLatin1(name));
  // The value is the display zone's wall time; Qt is never to apply the machine's zone to it.
  picker->setTimeSpec(Qt::UTC);
  picker->setDateTimeRange(kEarliest, kLatest);
  picker->setDisplayFormat(format);
  picker->setCalendarPopup(format.contains(QLatin1Char('y')));
  vt::DateTimeSections::Watch(picker);  // a reader hears which section the keys are in
  return picker;
}

}  // namespace

CListSearchContentsWnd::CListSearchContentsWnd(CListDoc* doc, QWidget* parent) : QWidget(parent), m_doc(doc) {
  setObjectName(QStringLiteral("searchConditions"));
  setAutoFillBackground(true);
  vt::SetWhiteSurface(this, QPalette::Window);
  vt::SetWhiteSurface(this, QPalette::Base);  // the controls' backgrounds are white too

  m_timeCondition = new QComboBox(this);
  Fill(m_timeCondition, {{3094, 0}, {1000, 1}, {1001, 2}, {1002, 3}, {1003, 4}, {1004, 5}, {1005, 6}});
  m_startDate = NewPicker(this, "search.11", QStringLiteral("yyyy/MM/dd"));
  m_startTime = NewPicker(this, "search.12", QStringLiteral("HH:mm:ss"));
  m_dash = new QLabel(Text(804), this);
  m_endDate = NewPicker(this, "search.13", QStringLiteral("yyyy/MM/dd"));
  m_endTime = NewPicker(this, "search.14", QStringLiteral("HH:mm:ss"));
  m_recentLabel = new QLabel(Text(807), this);
  m_count = new QLineEdit(this);
  m_count->setMaxLength(2);
  m_count->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), m_count));
  m_count->setFixedWidth(m_count->fontMetrics().horizontalAdvance(QStringLiteral("99")) + 14);
  m_unit = new QComboBox(this);
  Fill(m_unit, {{1006, 0}, {1007, 1}, {1008, 2}, {1009, 3}});
  m_target = new QComboBox(this);
  m_searchString = new QLineEdit(this);
  new vt::TextLimits(m_searchString, 100);  // counts characters, not UTF-16 units
  m_alarmLabel = new QLabel(Text(805), this);
  m_alarmKind = new QComboBox(this);
  Fill(m_alarmKind,
       {{3094, 0}, {712, 1}, {713, 2}, {714, 3}, {715, 4}, {716, 5}, {717, 6}, {718, 7}, {719, 8}});
  m_searchButton = new QPushButton(Text(806), this);
  m_searchButton->setDefault(true);
  m_saveButton = new QPushButton(Text(808), this);
  const std::pair<QWidget*, int> named[] = {{m_timeCondition, 10}, {m_count, 15},     {m_unit, 16},
                                            {m_target, 17},        {m_alarmKind, 18}, {m_searchButton, 19},
                                            {m_saveButton, 20}};
  for (const auto& [w, id] : named) w->setObjectName(QStringLiteral("search.%1").arg(id));
  m_searchString->setObjectName(QStringLiteral("search.string"));

  // Three rows: the labels in one column, the drop-down lists starting at one common edge.
  auto* grid = new QGridLayout(this);
  const int m = m_timeCondition->sizeHint().height() / 3;
  grid->setContentsMargins(m, m, m, m);
  grid->setHorizontalSpacing(m);
  grid->setVerticalSpacing(m);
  auto* timeLabel = new QLabel(Text(800), this);
  auto* stringLabel = new QLabel(Text(801), this);
  grid->addWidget(timeLabel, 0, 0);
  grid->addWidget(stringLabel, 1, 0);
  // A screen reader names each box by the label of its row.
  timeLabel->setBuddy(m_timeCondition);
  stringLabel->setBuddy(m_searchString);
  m_alarmLabel->setBuddy(m_alarmKind);
  m_recentLabel->setBuddy(m_count);
  const std::pair<QWidget*, const QLabel*> labelled[] = {{m_timeCondition, timeLabel},
                                                         {m_count, m_recentLabel},
                                                         {m_searchString, stringLabel},
                                                         {m_alarmKind, m_alarmLabel}};
  for (const auto& [w, label] : labelled) w->setAccessibleName(LabelName(label));
  // A row's second drop-down is named by the row's label and what it chooses, so that the two
  // beside one label are told apart (and neither is read as its current choice).
  m_target->setAccessibleName(LabelName(stringLabel) + QStringLiteral(", ") + SpokenName(Text(5080)));
  m_unit->setAccessibleName(LabelName(m_recentLabel) + QStringLiteral(", ") + SpokenName(Text(5081)));
  // The four time boxes follow the row's label, the start's pair before the dash and the end's
  // after it: each is named by the label and its place, so that the four are told apart.
  const std::pair<QWidget*, int> times[] = {
      {m_startDate, 5040}, {m_startTime, 5041}, {m_endDate, 5042}, {m_endTime, 5043}};
  for (const auto& [w, id] : times)
    w->setAccessibleName(LabelName(timeLabel) + QStringLiteral(", ") + SpokenName(Text(id)));
  for (QPushButton* button : {m_searchButton, m_saveButton})
    button->setAccessibleName(SpokenName(button->text()));
  grid->addWidget(m_alarmLabel, 2, 0);
  grid->addWidget(m_timeCondition, 0, 1);
  grid->addWidget(m_target, 1, 1);
  grid->addWidget(m_alarmKind, 2, 1);
  auto* time = new QHBoxLayout;
  time->setSpacing(m);
  for (QWidget* w : std::initializer_list<QWidget*>{m_startDate, m_startTime, m_dash, m_endDate, m_endTime,
                                                    m_recentLabel, m_count, m_unit})
    time->addWidget(w);
  time->addStretch();
  grid->addLayout(time, 0, 2);
  grid->addWidget(m_searchString, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_searchButton);
  buttons->addWidget(m_saveButton);
  grid->addLayout(buttons, 2, 2);
  grid->setColumnStretch(3, 1);
  // Each row keeps the height of the tallest box it may show, so that the form is as tall with the
  // date and time boxes as without them: the pane sized for it does not make it scroll.
  const std::pair<int, std::vector<QWidget*>> rows[] = {
      {0, {m_timeCondition, m_startDate, m_startTime, m_endDate, m_endTime, m_count, m_unit}},
      {1, {m_target, m_searchString}},
      {2, {m_alarmKind, m_searchButton, m_saveButton}}};
  for (const auto& [row, boxes] : rows) {
    int height = 0;
    for (const QWidget* box : boxes) height = std::max(height, box->sizeHint().height());
    grid->setRowMinimumHeight(row, height);
  }

  // The date field and the time field of a pair hold one value.
  for (auto [a, b] : {std::pair{m_startDate, m_startTime}, std::pair{m_endDate, m_endTime}}) {
    connect(a, &QDateTimeEdit::dateTimeChanged, b, [b](const QDateTime& v) {
      if (b->dateTime() != v) b->setDateTime(v);
    });
    connect(b, &QDateTimeEdit::dateTimeChanged, a, [a](const QDateTime& v) {
      if (a->dateTime() != v) a->setDateTime(v);
    });
  }
  connect(m_timeCondition, &QComboBox::currentIndexChanged, this,
          [this] { ShowTimeControls(Value(m_timeCondition)); });
  connect(m_searchButton, &QPushButton::clicked, this, [this] { OnSearchStart(); });
  connect(m_saveButton, &QPushButton::clicked, this, [this] { OnSaveCondition(); });

  Fill(m_target, {{1010, 1},
                  {1011, 2},
                  {1012, 3},
                  {1013, 4},
                  {1014, 5},
                  {1015, 6},
                  {1016, 7},
                  {1017, 8},
                  {1018, 9},
                  {1019, 10},
                  {1020, 11},
                  {3250, 12},
                  {3251, 13}});
  m_count->setText(QString::number(unsigned(doc->m_relativeValue)));
  Choose(m_unit, doc->m_relativeUnit);
  SetRange(doc->m_fromTime, doc->m_toTime);
  UpdateFromDocument();
}

QDateTime CListSearchContentsWnd::ToDisplay(int64_t utcTicks) {
  const vt::FileTime utc = vt::TicksToFileTime(utcTicks);
  vt::FileTime display;
  UtcToDisplayFileTime(&utc, &display);
  vt::SystemTime st;
  if (!vt::FileTimeToSystemTime(display, &st)) return kEarliest;
  return QDateTime(QDate(st.wYear, st.wMonth, st.wDay), QTime(st.wHour, st.wMinute, st.wSecond), Qt::UTC);
}

int64_t CListSearchContentsWnd::FromDisplay(const QDateTime& display) {
  vt::SystemTime st{};
  const QDate d = display.date();
  const QTime t = display.time();
  st.wYear = uint16_t(d.year()), st.wMonth = uint16_t(d.month()), st.wDay = uint16_t(d.day());
  st.wHour = uint16_t(t.hour()), st.wMinute = uint16_t(t.minute()), st.wSecond = uint16_t(t.second());
  vt::FileTime local, utc;
  if (!vt::SystemTimeToFileTime(st, &local)) return 0;
  DisplayToUtcFileTime(&local, &utc);
  return vt::FileTimeToTicks(utc);
}

void CListSearchContentsWnd::SetRange(int64_t from, int64_t to) {
  if (from == 0 || to == 0) {
    to = CurrentTickTime().ticks;
    from = to - 3600 * vt::kTicksPerSecond;
  }
  m_startDate->setDateTime(ToDisplay(from));
  m_endDate->setDateTime(ToDisplay(to));
}

QWidget* CListSearchContentsWnd::Control(int id) const {
  return findChild<QWidget*>(QStringLiteral("search.%1").arg(id));
}

void CListSearchContentsWnd::ShowTimeControls(int timeCondition) {
  for (QWidget* w : std::initializer_list<QWidget*>{m_startDate, m_startTime, m_dash, m_endDate, m_endTime})
    w->setVisible(timeCondition == TIME_RANGE);
  for (QWidget* w : std::initializer_list<QWidget*>{m_recentLabel, m_count, m_unit})
    w->setVisible(timeCondition == TIME_RELATIVE);
}

int CListSearchContentsWnd::WidestWidth() {
  int width = 0;
  for (int condition : {TIME_RANGE, TIME_RELATIVE}) {
    ShowTimeControls(condition);
    width = std::max(width, sizeHint().width());
  }
  ShowTimeControls(Value(m_timeCondition));
  return width;
}

void CListSearchContentsWnd::FillTargets(int listKind, int target) {
  Fill(m_target, kTargetsByKind[listKind >= 0 && listKind <= 9 ? listKind : 0], target);
}

void CListSearchContentsWnd::UpdateFromDocument() {
  const CListDoc& d = *m_doc;
  const bool loaded = d.m_conditionLoaded;
  if (loaded) {
    SetRange(d.m_fromTime, d.m_toTime);
    m_count->setText(QString::number(unsigned(d.m_relativeValue)));
    Choose(m_unit, d.m_relativeUnit);
  }
  const int kind = d.m_listKind;
  const bool catalogue = kind >= LIST_KIND_TAG && kind <= LIST_KIND_BATCH;
  const bool enabled = catalogue || kind == LIST_KIND_GRAPH;
  Choose(m_timeCondition, loaded && enabled ? d.m_timeCondition : TIME_NONE);
  ShowTimeControls(Value(m_timeCondition));
  FillTargets(kind, loaded && catalogue ? d.m_stringTarget : -1);
  // An equal text set again is told to a reader as typed anew.
  if (const QString text = loaded && catalogue ? QString::fromStdString(d.m_targetString) : QString();
      m_searchString->text() != text)
    m_searchString->setText(text);
  // The form changes as a whole between the list kinds with a condition and those without: told
  // once, so that the Navigation tree's step that changed the kind is heard at once, not after a
  // hundred changes of boxes the keyboard is not on. The save button follows the form, or stays
  // disabled in it.
  m_saveButton->setEnabled(catalogue);
  vt::SetEnabledAsWhole(this, enabled);
  const bool alarms = kind == LIST_KIND_ALARM;
  m_alarmLabel->setVisible(alarms);
  m_alarmKind->setVisible(alarms);
  if (alarms) Choose(m_alarmKind, loaded ? d.m_alarmKind : 0);
}

void CListSearchContentsWnd::ReadControls() {
  CListDoc& d = *m_doc;
  d.m_timeCondition = Value(m_timeCondition);
  int64_t from = FromDisplay(m_startDate->dateTime()), to = FromDisplay(m_endDate->dateTime());
  if (from > to) std::swap(from, to);
  d.m_fromTime = from, d.m_toTime = to;
  int count = m_count->text().toInt();
  if (count == 0) {
    count = 1;
    m_count->setText(QStringLiteral("1"));
  }
  d.m_relativeValue = count;
  d.m_relativeUnit = Value(m_unit);
  d.m_stringTarget = Value(m_target);
  d.m_targetString = m_searchString->text().toStdString();
  d.m_alarmKind = Value(m_alarmKind);
}

void CListSearchContentsWnd::OnSearchStart() {
  const int kind = m_doc->m_listKind;
  if (!((kind >= LIST_KIND_TAG && kind <= LIST_KIND_BATCH) || kind == LIST_KIND_GRAPH)) return;
  ReadControls();
  m_doc->m_searchTime = CurrentTickTime().ticks;
  m_doc->m_conditionsOn = true;
  m_doc->Notify(LIST_NOTIFY_CHANGED);
  if (searched) searched();
}

void CListSearchContentsWnd::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // The boxes pass Enter on; with Ctrl, Alt or the logo key it is no press of the form's button.
  const Qt::KeyboardModifiers held = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
  if (!enter || held != Qt::NoModifier) {
    QWidget::keyPressEvent(event);
    return;
  }
  auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
  QPushButton* pressed = focused && isAncestorOf(focused) ? focused : m_searchButton;
  if (pressed->isVisible() && pressed->isEnabled()) pressed->click();
  event->accept();
}

void CListSearchContentsWnd::OnSaveCondition() {
  const vt::CatalogueSources sources = m_doc->Sources();
  CSearchConditionSaveDialog dialog(sources.conditions, this);
  if (dialog.DoModal() != 1) return;
  ReadControls();
  m_doc->SaveCondition(dialog.Name());
}

class CListWnd::CNavigationObserver : public CObserver {
 public:
  CNavigationObserver(CListWnd* wnd, CNavigationDoc* doc) : wnd_(wnd), doc_(doc) { doc_->Attach(this); }
  ~CNavigationObserver() override { doc_->Detach(this); }
  void Update(int code) override { wnd_->OnNavigation(code); }

 private:
  CListWnd* wnd_;
  CNavigationDoc* doc_;
};

CListWnd::CListWnd(CListDoc* listDoc, CNavigationDoc* navigationDoc, QWidget* parent)
    : QWidget(parent), m_listDoc(listDoc), m_navDoc(navigationDoc) {
  setObjectName(QStringLiteral("searchPane"));
  m_splitter = new QSplitter(Qt::Vertical, this);
  m_splitter->setObjectName(QStringLiteral("search.splitter"));
  m_splitter->setChildrenCollapsible(false);
  m_host = new QScrollArea(m_splitter);
  m_host->setObjectName(QStringLiteral("search.host"));
  m_host->setMinimumHeight(50);
  m_host->setWidgetResizable(true);
  // Its boxes and buttons take the focus themselves (and scroll into view when they do): the frame
  // around them would be a Tab stop of its own that a reader hears as nothing, drawn with no mark.
  m_host->setFocusPolicy(Qt::NoFocus);
  m_contents = new CListSearchContentsWnd(listDoc);
  m_host->setWidget(m_contents);
  m_host->setBackgroundRole(QPalette::Base);
  vt::SetWhiteSurface(m_host, QPalette::Base);
  m_report = new CListReportWnd(listDoc, m_splitter);
  // A search moves no focus: what it found is told.
  m_contents->searched = [this] { m_report->AnnounceFound(); };
  m_splitter->addWidget(m_host);
  m_splitter->addWidget(m_report);
  // The conditions keep their height when the pane grows or shrinks; the list takes the rest.
  m_splitter->setStretchFactor(0, 0);
  m_splitter->setStretchFactor(1, 1);
  m_splitter->setSizes({m_contents->sizeHint().height() + 2 * m_host->frameWidth(), 200});
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_splitter);
  m_observer = std::make_unique<CNavigationObserver>(this, navigationDoc);
}

int CListWnd::ShowingHeight(int width, int rows) {
  const QTreeView* view = m_report->View();
  // A row's height as the list draws it; with no row listed yet, as its text and icon need.
  int row = view->model() && view->model()->rowCount() > 0 ? view->sizeHintForRow(0) : -1;
  if (row <= 0)
    row = std::max(view->fontMetrics().height(), view->iconSize().height()) +
          2 * view->style()->pixelMetric(QStyle::PM_FocusFrameVMargin, nullptr, view);
  // The list's columns are wider than a small pane: its horizontal scroll bar takes a row's room.
  const int bar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
  // The titles are as tall as a row at least (a list with no columns yet tells a lower header).
  const int titles = std::max(view->header()->sizeHint().height(), row);
  const int list = 2 * view->frameWidth() + titles + rows * row + bar;
  return FormHeight(width) + m_splitter->handleWidth() + list;
}

int CListWnd::FormHeight(int width) {
  const int frame = 2 * m_host->frameWidth();
  // Wider than the pane, the form scrolls sideways: its scroll bar takes room below it.
  const int across = m_contents->WidestWidth() + frame > width
                         ? m_host->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_host)
                         : 0;
  return m_contents->sizeHint().height() + frame + across;
}

void CListWnd::FitForm(int width) {
  const int form = FormHeight(width);
  m_splitter->setSizes({form, std::max(m_splitter->height() - m_splitter->handleWidth() - form, 1)});
}

CListWnd::~CListWnd() {
  m_observer.reset();
  m_report->SaveColumnLayout();
}

void CListWnd::SwitchList(int listKind) {
  m_report->SaveColumnLayout();
  m_listDoc->m_listKind = listKind;
  m_listDoc->m_conditionsOn = false;
  m_listDoc->m_sortOrder = 0;
  m_listDoc->m_sortColumn = -1;
}

void CListWnd::ShowNavigationSelection() {
  SwitchList(m_navDoc->m_mode == CNavigationDoc::MODE_DATA
                 ? CNavigationDoc::ListKindOfNode(m_navDoc->m_selectionKind)
                 : LIST_KIND_NONE);
  m_listDoc->m_instSerialNo = m_navDoc->m_selectionKey;
  m_contents->UpdateFromDocument();
  if (m_listDoc->m_conditionLoaded) m_listDoc->m_conditionsOn = true;
  m_report->FillList(true);
}

void CListWnd::OnNavigation(int code) {
  switch (code) {
    case CNavigationDoc::NAV_NOTIFY_MODE:
      // The other mode's list takes the pane where the keyboard stays on the mode's button: the
      // list and its rows are told.
      if (m_navDoc->m_mode == CNavigationDoc::MODE_GRAPH) {
        SwitchList(LIST_KIND_GRAPH);
        m_contents->UpdateFromDocument();
        m_report->FillList(true);
        m_report->AnnounceFound();
      }
      if (m_navDoc->m_mode != CNavigationDoc::MODE_DATA) break;
      ShowNavigationSelection();
      m_report->AnnounceFound();
      break;
    case CNavigationDoc::NAV_NOTIFY_SELECTION:
      ShowNavigationSelection();
      break;
    case CNavigationDoc::NAV_NOTIFY_ADDED:
      m_report->FillList(true);
      break;
    case CNavigationDoc::NAV_NOTIFY_BRING_FORWARD:
      if (bringForward) bringForward();
      break;
    default:
      break;
  }
}
