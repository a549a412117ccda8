// The host widget's accessible object and the objects of its drawn nodes (see HostAccessible.h),
// and the factory that gives every host widget its object.
#include "platform/gui/qt/HostAccessible.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "platform/gui/Announcement.h"
#include "platform/gui/StringTable.h"
#include "platform/gui/qt/HostWidget.h"
#include "platform/gui/qt/TreeExpansion.h"

namespace vt {

namespace {

// Announces the changes after the input that may have caused them has been handled, and after
// the window painted what came of work posted meanwhile (the keyboard's focus carried on from a
// closed editor, a value set when an edit ended).
//
// The host's in-place editors are watched too. An editor is named after its field as it takes the
// keyboard, before Qt tells a reader of it: one editor moves from field to field, and named only at
// the next snapshot it was heard with the name of the field it stood in before. An editor that
// hands the keyboard back to the host (its edit ended; Tab on to the next field) leaves the reader
// on the field it stood in for: that field is not told again as if the host had just come back.
class InputWatch : public QObject {
 public:
  InputWatch(QWidget* host, HostAccessible* accessible)
      : QObject(host), host_(host), accessible_(accessible) {
    host->installEventFilter(this);
    for (QObject* child : host->children()) WatchChild(child);
  }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != host_) {
      if (static_cast<QWidget*>(watched)->isWindow()) return false;  // a window the host owns
      if (e->type() == QEvent::FocusIn)
        accessible_->NameEditor(static_cast<QWidget*>(watched));
      else if (e->type() == QEvent::FocusOut && QApplication::focusWidget() == host_)
        fromEditor_ = true;
      return QObject::eventFilter(watched, e);
    }
    switch (e->type()) {
      case QEvent::ChildAdded:
        WatchChild(static_cast<QChildEvent*>(e)->child());
        break;
      case QEvent::FocusIn:
        if (!std::exchange(fromEditor_, false)) focusCame_ = true;
        [[fallthrough]];
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::MouseButtonRelease:
      case QEvent::FocusOut:
      case QEvent::Show:
        input_ = true;
        [[fallthrough]];
      case QEvent::Paint:
      case QEvent::Move:  // scrolled in a dialog's view: other nodes show
        if (!queued_) {
          queued_ = true;
          QTimer::singleShot(0, this, [this] {
            queued_ = false;
            const bool input = std::exchange(input_, false);
            accessible_->Announce(input, std::exchange(focusCame_, false));
          });
        }
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, e);
  }

 private:
  void WatchChild(QObject* child) {
    if (child->isWidgetType() && !static_cast<QWidget*>(child)->isWindow()) child->installEventFilter(this);
  }

  QWidget* host_;
  HostAccessible* accessible_;
  bool fromEditor_ = false;  // the focus is going from one of the host's editors to the host
  bool queued_ = false;
  bool input_ = false;      // a key, click, focus change or show since the last announcement
  bool focusCame_ = false;  // the host took the keyboard focus since the last announcement
};

// A progress bar's value ("38 %") as its number; none while the bar only sweeps.
QVariant PercentOf(const AccessNode& node) {
  bool ok = false;
  const int percent = QString::fromStdString(node.value).section(QLatin1Char(' '), 0, 0).toInt(&ok);
  return ok ? QVariant(percent) : QVariant();
}

// A new value, told the way the desktop's bridge passes it on to a reader: a drop-down's as a value
// change (heard as its choice changing), a field's or a cell's as its text replaced. The bridge
// drops a value change of any other object with a complaint; a trace's values at the cursors
// are its description too, whose change is told on its own.
void AnnounceValue(QAccessibleInterface* item, const AccessNode& was, const AccessNode& now) {
  if (now.role == AccessRole::ProgressBar) {
    if (const QVariant percent = PercentOf(now); percent.isValid()) {
      QAccessibleValueChangeEvent e(item, percent);
      QAccessible::updateAccessibility(&e);
    }
  } else if (now.role == AccessRole::ComboBox) {
    QAccessibleValueChangeEvent e(item, QString::fromStdString(now.value));
    QAccessible::updateAccessibility(&e);
  } else if (item->textInterface()) {
    QAccessibleTextUpdateEvent e(item, 0, QString::fromStdString(was.value),
                                 QString::fromStdString(now.value));
    QAccessible::updateAccessibility(&e);
  }
}

const AccessNode* FindFocused(const AccessNode& node) {
  if (node.state & kAccessFocused) return &node;
  for (const AccessNode& child : node.children)
    if (const AccessNode* found = FindFocused(child)) return found;
  return nullptr;
}

void CollectKeys(const AccessNode& node, std::map<AccessKey, const AccessNode*>* out) {
  (*out)[node.key] = &node;
  for (const AccessNode& child : node.children) CollectKeys(child, out);
}

// The last child (the one drawn on top) whose rectangle holds the screen point; a child drawn
// nowhere now (scrolled out of its view) is not what is at any point, whatever its rectangle.
QAccessibleInterface* ChildAtPoint(const QAccessibleInterface* parent, int x, int y) {
  for (int i = parent->childCount() - 1; i >= 0; --i) {
    QAccessibleInterface* c = parent->child(i);
    if (c && !c->state().offscreen && c->rect().contains(x, y)) return c;
  }
  return nullptr;
}

// Whether the keyboard's focus is in host: on it, or in one of its editors.
bool FocusInside(const QWidget* host) {
  const QWidget* focus = QApplication::focusWidget();
  return focus && (focus == host || host->isAncestorOf(focus));
}

// What a reader is to hear of a switch that flipped under the keyboard, where its checked state
// changing says nothing to it: a reader tells the new state of a focused check box or radio button
// by its role, but presents a focused table's cell (read as part of its row) or a list's item
// again with nothing, so the user heard only the key. Such a switch is announced with the name it
// reads now, which says its state where it names it ("Subfolder checked"), else with its state
// after the name. Empty for a check box or radio button, and for a switch without the focus.
std::string FlipToAnnounce(const AccessNode& was, const AccessNode& now) {
  if (now.role == AccessRole::CheckBox || now.role == AccessRole::RadioButton ||
      !(now.state & kAccessFocused))
    return {};
  if (was.name != now.name) return now.name;
  const std::string state = CheckedStateWords(now.state);
  return now.name.empty() ? state : now.name + " " + state;
}

void MarkAll(AccessNode* node) {
  node->state |= kAccessOffscreen;
  for (AccessNode& child : node->children) MarkAll(&child);
}

// Nodes wholly outside the part of the client area that is shown (a dialog larger than the
// screen, scrolled in its view) read as not showing, their children with them.
void MarkOutside(AccessNode* node, const Rect& shown) {
  for (AccessNode& child : node->children) {
    if (!child.bounds.IsEmpty() && !RectsOverlap(child.bounds, shown)) {
      MarkAll(&child);
      continue;
    }
    MarkOutside(&child, shown);
  }
}

// A help text that says nothing but the name (a page tab's prompt and tip are its title): a
// screen reader would read the name twice.
bool OnlyRepeatsName(const std::string& description, const std::string& name) {
  if (description.empty() || name.empty()) return false;
  size_t at = 0;
  while (at <= description.size()) {
    const size_t end = std::min(description.find('\n', at), description.size());
    if (description.compare(at, end - at, name) != 0) return false;
    at = end + 1;
  }
  return true;
}

// A text as a screen reader may be given it: control characters that came with recorded names
// (an escape, a delete, C1 codes) would be spelled out or sent on to a braille line as they are,
// so they are dropped; a line break or tab stands between two words, so it reads as a blank.
std::string Readable(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n' || c == '\r' || c == '\t')
      out += ' ';
    else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
             static_cast<unsigned char>(text[i + 1]) <= 0x9F)
      ++i;  // a C1 control in UTF-8
    else if (c >= 0x20 && c != 0x7F)
      out += static_cast<char>(c);
  }
  return out;
}

// What every drawn node's texts get before anyone reads them: no control characters; texts from
// the string table may carry blanks around them, which a screen reader would spell out; a table
// nobody labelled is named by the title of its own window (a graph window's, not the main window's
// that holds it); a help text that only repeats the name is left out.
void FinishNames(AccessNode* node, const std::string& title) {
  if (node->role == AccessRole::Table && node->name.empty()) node->name = title;
  node->name = Readable(node->name);
  node->value = Readable(node->value);
  const size_t first = node->name.find_first_not_of(' ');
  node->name = first == std::string::npos
                   ? std::string()
                   : node->name.substr(first, node->name.find_last_not_of(' ') - first + 1);
  // Its lines are told apart before they are joined into one.
  if (OnlyRepeatsName(node->description, node->name)) node->description.clear();
  node->description = Readable(node->description);
  for (AccessNode& child : node->children) FinishNames(&child, title);
}

constexpr uint32_t kIdsUnits = 5097;  // "Units"

// A label's text as a field's name: without the closing colon and the blanks around it.
QString WithoutColon(QString text) {
  text = text.trimmed();
  while (text.endsWith(QLatin1Char(':'))) text.chop(1);
  return text.trimmed();
}

// A label's text as a field's name, without the mnemonic's ampersand too.
QString LabelAsName(const QLabel* label) {
  return WithoutColon(label->text().remove(QRegularExpression(QStringLiteral("&(?!&)"))));
}

// The label a layout shows before the widget, when no label names it as its buddy: the one left
// of it in a grid's row, a form's label of the row, or the one just before it in a row of boxes.
// A label that is another widget's buddy is not this one's. Null when none stands there.
const QLabel* LabelBefore(const QWidget* widget, const QLayout* layout) {
  if (!layout) return nullptr;
  const int at = layout->indexOf(const_cast<QWidget*>(widget));
  const auto free = [widget](QLayoutItem* item) -> const QLabel* {
    const auto* label = item ? qobject_cast<const QLabel*>(item->widget()) : nullptr;
    return label && (!label->buddy() || label->buddy() == widget) && !label->isHidden() ? label : nullptr;
  };
  if (at >= 0) {
    if (const auto* form = qobject_cast<const QFormLayout*>(layout))
      return qobject_cast<const QLabel*>(form->labelForField(const_cast<QWidget*>(widget)));
    if (const auto* grid = qobject_cast<const QGridLayout*>(layout)) {
      int row = 0, column = 0, rows = 0, columns = 0;
      grid->getItemPosition(at, &row, &column, &rows, &columns);
      return column > 0 ? free(grid->itemAtPosition(row, column - 1)) : nullptr;
    }
    if (const auto* box = qobject_cast<const QBoxLayout*>(layout);
        box && (box->direction() == QBoxLayout::LeftToRight || box->direction() == QBoxLayout::RightToLeft))
      return at > 0 ? free(box->itemAt(at - 1)) : nullptr;
    return nullptr;
  }
  for (int i = 0; i < layout->count(); ++i)
    if (const QLabel* label = LabelBefore(widget, layout->itemAt(i)->layout())) return label;
  return nullptr;
}

// A drop-down's name: the one it was given, else its buddy label's (or its group box's title, as
// Qt's own object finds them), else the label beside it in its layout. Never its choice: a reader
// reads the choice as the drop-down's value, and a name that repeats it tells nothing of what
// the choice is for ("Millimeters, combo box, Millimeters"). Empty when nothing names it.
QString DropDownName(const QComboBox* combo, const QString& qtName) {
  if (!combo->accessibleName().isEmpty()) return combo->accessibleName();
  // Qt's own name falls back to the title of a group box the drop-down is in, which a label
  // beside it in the group says better ("Pages per sheet" rather than the group's "Page Layout").
  const auto* group = qobject_cast<const QGroupBox*>(combo->parentWidget());
  const bool onlyGroupTitle = group && qtName == group->title().remove(QLatin1Char('&'));
  if (!qtName.isEmpty() && !onlyGroupTitle) return WithoutColon(qtName);
  const QWidget* parent = combo->parentWidget();
  if (!parent) return qtName;
  if (const QLabel* label = LabelBefore(combo, parent->layout())) return LabelAsName(label);
  // Qt's page setup (Print Setup, and the print dialog's printer properties) shows its units
  // drop-down alone on its row, without a label.
  bool pageSetup = false;
  for (const QWidget* w = parent; w && !pageSetup; w = w->parentWidget())
    pageSetup = w->inherits("QPageSetupWidget") || w->objectName() == QLatin1String("QPageSetupWidget");
  if (pageSetup && combo->objectName().startsWith(QLatin1String("unit")))
    return QString::fromStdString(LoadString(kIdsUnits)).trimmed();
  return qtName;
}

bool IsField(const AccessNode& node) {
  return node.role == AccessRole::Edit || node.role == AccessRole::ComboBox;
}

// The drop-down opened over a drawn field: read under the field's name with its choice as the
// value, as the drawn field reads while no editor is open; so is every other drop-down that
// takes no typing, under the name it was given or its label. (Qt's own combo box object on this
// platform reads its choice as its name and leaves the label to a relation with a label widget,
// which a drawn field has not, and which a reader does not follow for a second drop-down beside
// the same label. The object is made on the first event of the combo box, before it is named.)
// The rest is answered as Qt's own object answers it: the popup list is its one child, with the
// items, the current one selected; the choice is its text, which a reader reads as the value of
// a combo box that is not named by it. The combo box itself announces a change of its choice as
// a value change, which the bridge passes on as the object's selection changed.
class InPlaceComboAccessible : public QAccessibleWidget, public ReadOnlyAccessibleText {
 public:
  explicit InPlaceComboAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {
    // The list's selection follows the choice whether or not the list was ever opened (the
    // combo box itself selects the current item only as it opens the list).
    SelectCurrent(combo);
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [combo] { SelectCurrent(combo); });
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Combo()->currentText();
    if (t == QAccessible::Name) return DropDownName(Combo(), QAccessibleWidget::text(t));
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.hasPopup = true;
    s.expandable = true;
    s.expanded = Combo()->view() && Combo()->view()->isVisible();
    return s;
  }
  QStringList actionNames() const override {
    return QAccessibleWidget::actionNames() << showMenuAction() << pressAction();
  }
  void doAction(const QString& actionName) override {
    if (actionName == showMenuAction() || actionName == pressAction())
      Combo()->showPopup();
    else
      QAccessibleWidget::doAction(actionName);
  }

  int childCount() const override { return Combo()->view() ? 1 : 0; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 && Combo()->view() ? QAccessible::queryAccessibleInterface(Combo()->view()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child && Combo()->view() && child->object() == Combo()->view() ? 0 : -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override { return (void)x, (void)y, nullptr; }
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  // The choice as a read-only text.
  QString WholeText() const override { return Combo()->currentText(); }
  QRect TextRect() const override { return rect(); }

 private:
  QComboBox* Combo() const { return static_cast<QComboBox*>(widget()); }
  static void SelectCurrent(QComboBox* combo) {
    QAbstractItemView* view = combo->view();
    if (!view || !view->selectionModel()) return;
    const QModelIndex current =
        combo->model()->index(combo->currentIndex(), combo->modelColumn(), combo->rootModelIndex());
    // Selected, not made current: the view announces a new current item as the focus moving to
    // it, which a reader would speak as if the closed list had taken the keyboard.
    if (current.isValid())
      view->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
    else
      view->selectionModel()->clearSelection();
  }
};

QAccessibleInterface* MakeHostAccessible(const QString& className, QObject* object) {
  (void)className;
  if (auto* host = qobject_cast<HostWidget*>(object)) return new HostAccessible(host);
  return nullptr;
}

QAccessibleInterface* MakeInPlaceComboAccessible(const QString& className, QObject* object) {
  (void)className;
  if (auto* combo = qobject_cast<QComboBox*>(object); combo && !combo->isEditable())
    return new InPlaceComboAccessible(combo);
  return nullptr;
}

void InstallHostAccessibleFactory() {
  QAccessible::installFactory(MakeHostAccessible);
  QTimer::singleShot(0, QCoreApplication::instance(), InstallInPlaceComboFactory);
}

}  // namespace

// The factories installed last are asked first, and the widgets' own factory, which answers for
// every combo box, is installed as the application is made: the combo box's factory is installed
// after it, by the program once it made the application (before it builds a window, whose combo
// boxes get their objects as they are filled), and else once the event loop runs.
void InstallInPlaceComboFactory() { QAccessible::installFactory(MakeInPlaceComboAccessible); }

Q_COREAPP_STARTUP_FUNCTION(InstallHostAccessibleFactory)

QAccessible::Role ToQtRole(AccessRole role) {
  switch (role) {
    case AccessRole::Grouping:
      return QAccessible::Grouping;
    case AccessRole::Label:
      return QAccessible::StaticText;
    case AccessRole::PushButton:
      return QAccessible::PushButton;
    case AccessRole::CheckBox:
      return QAccessible::CheckBox;
    case AccessRole::RadioButton:
      return QAccessible::RadioButton;
    case AccessRole::Edit:
      return QAccessible::EditableText;
    case AccessRole::ComboBox:
      return QAccessible::ComboBox;
    case AccessRole::Table:
      return QAccessible::Table;
    case AccessRole::Row:
      return QAccessible::Row;
    case AccessRole::Cell:
      return QAccessible::Cell;
    case AccessRole::ColumnHeader:
      return QAccessible::ColumnHeader;
    case AccessRole::List:
      return QAccessible::List;
    case AccessRole::ListItem:
      return QAccessible::ListItem;
    case AccessRole::PageTabList:
      return QAccessible::PageTabList;
    case AccessRole::PageTab:
      return QAccessible::PageTab;
    case AccessRole::Graphic:
      return QAccessible::Graphic;
    case AccessRole::ProgressBar:
      return QAccessible::ProgressBar;
  }
  return QAccessible::NoRole;
}

QAccessible::State ToQtState(const AccessNode& node) {
  QAccessible::State s;
  s.focusable = (node.state & kAccessFocusable) != 0;
  s.focused = (node.state & kAccessFocused) != 0;
  s.checkable = (node.state & kAccessCheckable) != 0;
  s.checked = (node.state & kAccessChecked) != 0;
  s.disabled = (node.state & kAccessDisabled) != 0;
  s.selectable = (node.state & kAccessSelectable) != 0;
  s.selected = (node.state & kAccessSelected) != 0;
  s.readOnly = (node.state & kAccessReadOnly) != 0;
  // Neither visible nor showing on the bus while scrolled or folded out of its view.
  s.offscreen = s.invisible = (node.state & kAccessOffscreen) != 0;
  s.expandable = (node.state & kAccessExpandable) != 0;
  s.expanded = (node.state & kAccessExpanded) != 0;
  s.editable = node.role == AccessRole::Edit && !s.readOnly;
  s.hasPopup = node.role == AccessRole::ComboBox;
  return s;
}

// ---- HostAccessible ----

HostAccessible::HostAccessible(HostWidget* host) : QAccessibleWidget(host, QAccessible::Client) {
  InstallInPlaceComboFactory();
  watcher_ = new InputWatch(host, this);
}

HostAccessible::~HostAccessible() {
  // The node objects belong to Qt's cache; they go with the host's object.
  for (const auto& [key, item] : items_) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(item));
  for (QAccessible::Id id : vanished_) QAccessible::deleteAccessibleInterface(id);
  items_.clear();
  delete watcher_.data();
}

HostWidget* HostAccessible::Host() const { return static_cast<HostWidget*>(widget()); }

QList<QWidget*> HostAccessible::ShownWidgets() const {
  QList<QWidget*> shown;
  if (!widget()) return shown;
  for (QObject* o : widget()->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (w && !w->isWindow() && w->isVisible()) shown.append(w);
  }
  return shown;
}

bool HostAccessible::Stale() const {
  HostWidget* host = Host();
  return !host || host->ChangeCount() != builtAtChange_ || ShownWidgets() != builtWidgets_ ||
         host->ShownPart() != builtShownPart_;
}

void HostAccessible::Rebuild() const {
  HostWidget* host = Host();
  const QList<QWidget*> shown = ShownWidgets();
  const Rect shownPart = host ? host->ShownPart() : Rect{};
  if (host && host->ChangeCount() == builtAtChange_ && shown == builtWidgets_ && shownPart == builtShownPart_)
    return;
  AccessNode fresh;
  fresh.key = AccessKey{reinterpret_cast<uintptr_t>(host), 0};
  AccessibleProvider* provider = GetAccessibleProvider();
  if (host && provider && host->Client()) provider->Describe(host->Client(), &fresh);
  FinishNames(&fresh, host ? host->OwnerCaption() : std::string());
  if (host && shownPart != host->ClientRect()) MarkOutside(&fresh, shownPart);
  builtShownPart_ = shownPart;
  tree_ = std::move(fresh);
  places_.clear();
  cells_.clear();
  Index(tree_, nullptr, 0);
  builtAtChange_ = host ? host->ChangeCount() : -1;
  builtWidgets_ = shown;
  // An editor is named after the field it stands in for.
  if (const AccessNode* edited = EditedNode())
    for (QWidget* w : shown) NameAfter(w, *edited);
  DropVanished();
}

void HostAccessible::NameAfter(QWidget* editor, const AccessNode& field) {
  if (!editor->accessibleName().isEmpty() && !editor->property("vtAccessibleNamed").toBool()) return;
  const QString name = QString::fromStdString(field.name);
  if (editor->accessibleName() == name) return;
  editor->setAccessibleName(name);
  editor->setProperty("vtAccessibleNamed", true);  // Qt tells a reader of the new name
}

void HostAccessible::NameEditor(QWidget* editor) const {
  // Read from the client as it stands now, apart from the snapshot: the next announcement
  // compares its snapshot with the one before this focus change.
  HostWidget* host = Host();
  AccessibleProvider* provider = GetAccessibleProvider();
  if (!host || !provider || !host->Client() || !QAccessible::isActive()) return;
  AccessNode now;
  provider->Describe(host->Client(), &now);
  FinishNames(&now, host->OwnerCaption());
  const AccessNode* focused = FindFocused(now);
  if (focused && focused != &now && IsField(*focused)) NameAfter(editor, *focused);
}

void HostAccessible::Index(const AccessNode& node, const AccessNode* parent, int index) const {
  places_[node.key] = Place{&node, parent, index};
  if (parent && parent->role == AccessRole::Table && node.column >= 0)
    cells_[{parent->key, node.row, node.column}] = &node;
  for (size_t i = 0; i < node.children.size(); ++i) Index(node.children[i], &node, static_cast<int>(i));
}

const HostAccessible::Place* HostAccessible::PlaceOf(const AccessKey& key) const {
  Rebuild();
  auto it = places_.find(key);
  return it == places_.end() ? nullptr : &it->second;
}

const AccessNode* HostAccessible::CellAt(const AccessNode& table, int row, int column) const {
  Rebuild();
  auto it = cells_.find({table.key, row, column});
  return it == cells_.end() ? nullptr : it->second;
}

void HostAccessible::DropVanished() const {
  for (auto it = items_.begin(); it != items_.end();) {
    if (places_.count(it->first)) {
      ++it;
      continue;
    }
    vanished_.push_back(QAccessible::uniqueId(it->second));
    it = items_.erase(it);
  }
  if (vanished_.empty() || dropQueued_ || !widget()) return;
  // Deleted after the current call: a caller up the stack may still hold one.
  dropQueued_ = true;
  QTimer::singleShot(0, widget(), [this] {
    dropQueued_ = false;
    std::vector<QAccessible::Id> ids;
    ids.swap(vanished_);
    for (QAccessible::Id id : ids) QAccessible::deleteAccessibleInterface(id);
  });
}

const AccessNode& HostAccessible::Tree() const {
  Rebuild();
  return tree_;
}

const AccessNode* HostAccessible::EditedNode() const {
  if (builtWidgets_.isEmpty()) return nullptr;
  // A field of the window or a cell of a table: the editor stands in for either.
  const AccessNode* focused = FindFocused(tree_);
  return focused && focused != &tree_ && IsField(*focused) ? focused : nullptr;
}

QAccessibleInterface* HostAccessible::ItemFor(const AccessKey& key) const {
  Rebuild();
  if (!places_.count(key) || key == tree_.key) return nullptr;
  auto it = items_.find(key);
  if (it != items_.end()) return it->second;
  auto* item = new DrawnAccessible(this, widget(), key);
  QAccessible::registerAccessibleInterface(item);
  items_[key] = item;
  return item;
}

QAccessibleInterface* HostAccessible::ParentOf(const AccessKey& key) const {
  const Place* place = PlaceOf(key);
  const AccessNode* parent = place ? place->parent : nullptr;
  if (!parent || parent == &tree_) return const_cast<HostAccessible*>(this);
  return ItemFor(parent->key);
}

int HostAccessible::childCount() const {
  const AccessNode& tree = Tree();
  int n = 0;
  const AccessNode* edited = EditedNode();
  for (const AccessNode& c : tree.children)
    if (&c != edited) ++n;
  return n + static_cast<int>(builtWidgets_.size());
}

QAccessibleInterface* HostAccessible::child(int index) const {
  const AccessNode& tree = Tree();
  const AccessNode* edited = EditedNode();
  int n = 0;
  for (const AccessNode& c : tree.children) {
    if (&c == edited) continue;
    if (n++ == index) return ItemFor(c.key);
  }
  index -= n;
  if (index >= 0 && index < builtWidgets_.size())
    return QAccessible::queryAccessibleInterface(builtWidgets_[index]);
  return nullptr;
}

int HostAccessible::indexOfChild(const QAccessibleInterface* child) const {
  for (int i = 0, n = childCount(); i < n; ++i)
    if (this->child(i) == child) return i;
  return -1;
}

QAccessibleInterface* HostAccessible::childAt(int x, int y) const { return ChildAtPoint(this, x, y); }

QRect HostAccessible::rect() const {
  // In a dialog's scrolled view the host reaches past what shows: a reader tells where the user
  // is, and clicks at the middle, by the part that shows.
  const QRect whole = QAccessibleWidget::rect();
  const HostWidget* host = Host();
  if (!host) return whole;
  const Rect shown = host->ShownPart();
  if (shown == host->ClientRect() || shown.IsEmpty()) return whole;
  return QRect(host->mapToGlobal(QPoint(shown.left, shown.top)), QSize(shown.Width(), shown.Height()));
}

QAccessibleInterface* HostAccessible::focusChild() const {
  const AccessNode& tree = Tree();
  for (QWidget* w : builtWidgets_)
    if (w->hasFocus()) return QAccessible::queryAccessibleInterface(w);
  if (const AccessNode* focused = FindFocused(tree); focused && focused != &tree)
    return ItemFor(focused->key);
  return nullptr;
}

bool HostAccessible::Act(const AccessKey& key, AccessAction action) const {
  HostWidget* host = Host();
  AccessibleProvider* provider = GetAccessibleProvider();
  if (!host || !provider || !host->Client()) return false;
  const bool done = provider->Act(host->Client(), key, action);
  const_cast<HostAccessible*>(this)->Announce(true);
  return done;
}

void HostAccessible::Announce(bool afterInput, bool focusCame) {
  // With no assistive client listening nobody hears an announcement: the tree is not rebuilt
  // after every key and click then, only when a client asks for it.
  if (!widget() || !QAccessible::isActive()) return;
  // A paint of nothing the client asked to show anew (an expose, a window moved over this one)
  // changes nothing a client reads; after input the tree is made again whatever was drawn.
  if (!afterInput && !Stale()) return;
  const AccessNode old = tree_;
  const AccessKey oldFocus = FindFocused(old) ? FindFocused(old)->key : AccessKey{};
  builtAtChange_ = -1;
  Rebuild();
  // The control with the focus is told where the user will see it: one out of a dialog's
  // scrolled view (the focus come back from an editor, whose view follows an event later) is
  // brought into view before it is told, and the tree is read again as the view then shows it.
  if (const AccessNode* focused = FindFocused(tree_); focused && focused != &tree_ && FocusInside(widget())) {
    const Rect shown = Host()->ShownPart();
    if (!focused->bounds.IsEmpty() && IntersectRects(focused->bounds, shown) != focused->bounds) {
      Host()->Reveal(focused->bounds);
      Rebuild();
    }
  }
  std::map<AccessKey, const AccessNode*> before;
  CollectKeys(old, &before);
  std::map<AccessKey, const AccessNode*> after;
  CollectKeys(tree_, &after);
  if (before.size() != after.size() ||
      !std::equal(before.begin(), before.end(), after.begin(),
                  [](const auto& a, const auto& b) { return a.first == b.first; })) {
    QAccessibleEvent reorder(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reorder);
  }
  for (const auto& [key, node] : after) {
    auto was = before.find(key);
    if (was == before.end() || key == tree_.key) continue;
    QAccessibleInterface* item = ItemFor(key);
    if (!item) continue;
    if (was->second->name != node->name) {
      QAccessibleEvent e(item, QAccessible::NameChanged);
      QAccessible::updateAccessibility(&e);
    }
    if (was->second->value != node->value) AnnounceValue(item, *was->second, *node);
    if (was->second->description != node->description) {
      QAccessibleEvent e(item, QAccessible::DescriptionChanged);
      QAccessible::updateAccessibility(&e);
    }
    const uint32_t changed = was->second->state ^ node->state;
    if (changed & (kAccessChecked | kAccessDisabled | kAccessSelected | kAccessExpanded)) {
      QAccessible::State s;
      s.checked = (changed & kAccessChecked) != 0;
      s.expanded = (changed & kAccessExpanded) != 0;
      s.disabled = (changed & kAccessDisabled) != 0;
      s.selected = (changed & kAccessSelected) != 0;
      QAccessibleStateChangeEvent e(item, s);
      QAccessible::updateAccessibility(&e);
      if (s.expanded) TellExpandedOnTheBus(item);
    }
    if ((changed & kAccessChecked) && FocusInside(widget()))
      vt::Announce(FlipToAnnounce(*was->second, *node));
    // Scrolled out of its view or into it: the bridge tells this as the showing state changing.
    if (changed & kAccessOffscreen) {
      QAccessibleEvent e(
          item, (node->state & kAccessOffscreen) ? QAccessible::ObjectHide : QAccessible::ObjectShow);
      QAccessible::updateAccessibility(&e);
    }
  }
  // The host taking the focus again (a dialog or a menu closed, its window activated) is told by
  // Qt of the host alone, which a reader reads as its window: the drawn control that has the
  // focus inside it is told too, though it is the one that had it before.
  const AccessNode* focused = FindFocused(tree_);
  if (focused && (focusCame || !(focused->key == oldFocus)) && widget()->hasFocus()) {
    if (QAccessibleInterface* item = ItemFor(focused->key)) {
      QAccessibleEvent e(item, QAccessible::Focus);
      QAccessible::updateAccessibility(&e);
    }
  }
}

// ---- DrawnAccessible ----

DrawnAccessible::DrawnAccessible(const HostAccessible* host, QWidget* widget, const AccessKey& key)
    : widget_(widget), host_(host), key_(key) {}

const AccessNode* DrawnAccessible::Node() const {
  if (!widget_) return nullptr;
  const HostAccessible::Place* place = host_->PlaceOf(key_);
  return place ? place->node : nullptr;
}

bool DrawnAccessible::isValid() const { return Node() != nullptr; }

QWindow* DrawnAccessible::window() const { return widget_ ? widget_->window()->windowHandle() : nullptr; }

QAccessibleInterface* DrawnAccessible::parent() const {
  if (!Node()) return nullptr;
  return host_->ParentOf(key_);
}

int DrawnAccessible::childCount() const {
  const AccessNode* node = Node();
  return node ? static_cast<int>(node->children.size()) : 0;
}

QAccessibleInterface* DrawnAccessible::child(int index) const {
  const AccessNode* node = Node();
  if (!node || index < 0 || index >= static_cast<int>(node->children.size())) return nullptr;
  return host_->ItemFor(node->children[static_cast<size_t>(index)].key);
}

int DrawnAccessible::indexOfChild(const QAccessibleInterface* child) const {
  const AccessNode* node = Node();
  auto* drawn = dynamic_cast<const DrawnAccessible*>(child);
  if (!node || !drawn) return -1;
  const HostAccessible::Place* place = host_->PlaceOf(drawn->key_);
  return place && place->parent == node ? place->index : -1;
}

QAccessibleInterface* DrawnAccessible::childAt(int x, int y) const { return ChildAtPoint(this, x, y); }

QString DrawnAccessible::text(QAccessible::Text t) const {
  const AccessNode* node = Node();
  if (!node) return QString();
  switch (t) {
    case QAccessible::Name:
      return QString::fromStdString(node->name);
    case QAccessible::Value:
      return QString::fromStdString(node->value);
    case QAccessible::Description:
      return QString::fromStdString(node->description);
    default:
      return QString();
  }
}

QRect DrawnAccessible::rect() const {
  const AccessNode* node = Node();
  if (!node || !widget_) return QRect();
  Rect b = node->bounds;
  // Partly scrolled out of a dialog's view: the part that is shown, where a click reaches it.
  if (auto* host = host_->Host(); host && !(node->state & kAccessOffscreen)) {
    const Rect shown = host->ShownPart();
    if (shown != host->ClientRect() && RectsOverlap(b, shown)) b = IntersectRects(b, shown);
  }
  return QRect(widget_->mapToGlobal(QPoint(b.left, b.top)), QSize(b.Width(), b.Height()));
}

QAccessible::Role DrawnAccessible::role() const {
  const AccessNode* node = Node();
  return node ? ToQtRole(node->role) : QAccessible::NoRole;
}

QAccessible::State DrawnAccessible::state() const {
  const AccessNode* node = Node();
  if (!node) {
    QAccessible::State gone;
    gone.invalid = true;
    return gone;
  }
  QAccessible::State s = ToQtState(*node);
  if (widget_ && !widget_->isVisible()) s.invisible = true;
  return s;
}

void* DrawnAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
  const AccessNode* node = Node();
  // A field's text, and a cell's: the text it shows, read as a whole or in parts.
  if (type == QAccessible::TextInterface && node && (IsField(*node) || node->role == AccessRole::Cell))
    return static_cast<QAccessibleTextInterface*>(this);
  if (type == QAccessible::TableInterface && node && node->role == AccessRole::Table)
    return static_cast<QAccessibleTableInterface*>(this);
  if (type == QAccessible::TableCellInterface && node && node->row >= 0 && TableOfCell())
    return static_cast<QAccessibleTableCellInterface*>(this);
  if (type == QAccessible::ValueInterface && node && node->role == AccessRole::ProgressBar)
    return static_cast<QAccessibleValueInterface*>(this);
  return nullptr;
}

QVariant DrawnAccessible::currentValue() const {
  const AccessNode* node = Node();
  return node ? PercentOf(*node) : QVariant();
}

// A field's text is its value; a cell's is what it shows, its name where it has no value.
QString DrawnAccessible::ShownText() const {
  const AccessNode* node = Node();
  if (!node) return QString();
  return QString::fromStdString(node->value.empty() && node->role == AccessRole::Cell ? node->name
                                                                                      : node->value);
}

QStringList DrawnAccessible::actionNames() const {
  const AccessNode* node = Node();
  if (!node || !node->pressable || (node->state & (kAccessDisabled | kAccessOffscreen))) return {};
  // A check box, and any other node with a checked state (a legend's item), toggles.
  if (node->role == AccessRole::CheckBox || node->role == AccessRole::RadioButton ||
      (node->state & kAccessCheckable))
    return {toggleAction()};
  return {pressAction()};
}

void DrawnAccessible::doAction(const QString& actionName) {
  if (!actionNames().contains(actionName)) return;
  host_->Act(key_, actionName == toggleAction() ? AccessAction::Toggle : AccessAction::Press);
}

}  // namespace vt
