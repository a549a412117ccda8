// The accessible tree of a root and the describers of the framework's widgets (see GAccessible.h).
#include "gadget/GAccessible.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "gadget/CGButton.h"
#include "gadget/CGComboBox.h"
#include "gadget/CGDigitalVolume64.h"
#include "gadget/CGGroupBox.h"
#include "gadget/CGLabel.h"
#include "gadget/CGRoot.h"
#include "gadget/CGRootHolder.h"
#include "gadget/CGSkPageController.h"
#include "gadget/CGSkProgressBar.h"
#include "gadget/CGTextEdit.h"
#include "gadget/InPlaceEditors.h"
#include "gadget/KeyWalk.h"
#include "platform/gui/InPlaceCombo.h"
#include "platform/gui/InPlaceEdit.h"
#include "platform/gui/VirtualKeys.h"

namespace {

// Function-local static map from a class record to its describer; RegisterAccessDescriber writes
// it and DescriberOf reads it, keyed by the exact record pointer.
std::map<const SGClassInfo*, GAccessDescriber>& Describers() {
  static std::map<const SGClassInfo*, GAccessDescriber> describers;
  return describers;
}

// Walks from the gadget's own class record up through each parent, so the nearest registered
// ancestor's describer wins; null when no record in the chain has one, which DescribeAccessGadget
// treats as a holder.
GAccessDescriber DescriberOf(const CGCore* gadget) {
  const auto& describers = Describers();
  for (const SGClassInfo* cls = gadget->GetClassInfo(); cls; cls = cls->parent) {
    auto it = describers.find(cls);
    if (it != describers.end()) return it->second;
  }
  return nullptr;
}

// Shown means the effective visible style plus a visible rectangle of positive width and height; a
// gadget whose GetVisibleRect fails counts as hidden, and so does its whole subtree.
bool IsShown(CGPrimitive* gadget) {
  if (!gadget->HasEffectiveStyle(GSTYLE_VISIBLE)) return false;
  vt::Rect visible;
  return gadget->GetVisibleRect(&visible) && visible.Width() > 0 && visible.Height() > 0;
}

// ---- the framework's widgets ----

int DescribeLabel(CGPrimitive* gadget, vt::AccessNode* node) {
  // A label with empty text gives no node, and since LabelOf only picks Label nodes, an empty
  // label can never name a field.
  gadget->GetText(&node->name);
  if (node->name.empty()) return GACCESS_SKIP;
  node->role = vt::AccessRole::Label;
  return GACCESS_NODE;
}

// The name falls back to the tooltip through AccessTextOf, so a button showing only an icon can
// still be named; pressable is what lets Act click it.
int DescribePushButton(CGPrimitive* gadget, vt::AccessNode* node) {
  node->role = vt::AccessRole::PushButton;
  node->name = AccessTextOf(gadget);
  node->state |= vt::kAccessFocusable;
  node->pressable = true;
  return GACCESS_NODE;
}

// Reuses the push-button fill (name, focusable, pressable) and then replaces the role; any nonzero
// integer value counts as checked.
int DescribeToggle(CGPrimitive* gadget, vt::AccessNode* node) {
  DescribePushButton(gadget, node);
  node->role =
      IsKindOfClass(gadget, GCLASS(CGRadioButton)) ? vt::AccessRole::RadioButton : vt::AccessRole::CheckBox;
  int checked = 0;
  gadget->GetValue(&checked);
  node->state |= vt::kAccessCheckable | (checked ? vt::kAccessChecked : 0u);
  return GACCESS_NODE;
}

// A field that cannot be edited becomes a Label node, so NameFields may use its text to name a
// neighbouring field; an editable one puts its text in value and leaves name empty, which lets
// NeedsLabel find it a label.
int DescribeField(CGPrimitive* gadget, vt::AccessNode* node) {
  std::string text;
  gadget->GetEditText(&text);
  if (!gadget->IsEditable()) {
    // A value shown without a frame: read as text.
    if (text.empty()) return GACCESS_SKIP;
    node->role = vt::AccessRole::Label;
    node->name = text;
    return GACCESS_NODE;
  }
  node->role = IsKindOfClass(gadget, GCLASS(CGComboBox)) ? vt::AccessRole::ComboBox : vt::AccessRole::Edit;
  node->value = text;
  node->state |= vt::kAccessFocusable;
  return GACCESS_NODE;
}

int DescribeProgress(CGPrimitive* gadget, vt::AccessNode* node) {
  node->role = vt::AccessRole::ProgressBar;
  double value = 0, low = 0, high = 0;
  gadget->GetValue(&value);
  static_cast<CGSkProgressBar*>(gadget)->GetRange(&low, &high);
  // Rounds to the nearest percent: value 3 in the range 0 to 8 gives 3 * 100 / 8 + 0.5 = 38, read
  // as "38 %"; an empty or inverted range reads 0 %.
  const int percent = high > low ? static_cast<int>((value - low) * 100 / (high - low) + 0.5) : 0;
  node->value = std::to_string(percent) + " %";
  return GACCESS_NODE;
}

// Its shown children become this node's children, so NameFields later matches labels to fields
// only within the group.
int DescribeGroupBox(CGPrimitive* gadget, vt::AccessNode* node) {
  gadget->GetText(&node->name);
  node->role = vt::AccessRole::Grouping;
  DescribeAccessChildren(gadget, node);
  return GACCESS_NODE;
}

// One choice of a radio box: a radio button named by its title, chosen by a click on its title
// line, with the fields it frames (enabled while it is chosen) as its children.
int DescribeRadioGroupBox(CGPrimitive* gadget, vt::AccessNode* node) {
  // Once the group fill has added the framed fields as children, the bounds are cut to the title
  // line so that PressAtMiddle clicks the title: top 100, bottom 300 and a title 20 high give
  // bottom 120 and a click at y 110.
  DescribeGroupBox(gadget, node);
  node->role = vt::AccessRole::RadioButton;
  int chosen = 0;
  gadget->GetValue(&chosen);
  node->state |= vt::kAccessCheckable | vt::kAccessFocusable | (chosen ? vt::kAccessChecked : 0u);
  node->bounds.bottom =
      std::min(node->bounds.bottom, node->bounds.top + static_cast<CGGroupBox*>(gadget)->TitleHeight());
  node->pressable = true;
  return GACCESS_NODE;
}

// Builds a Grouping whose first child is a tab list keyed by the controller with part 1, followed
// directly by the current page's gadgets; the page itself is no node. Each tab is keyed by its
// page with part 1, the key ShowAccessTab looks for and DescribeAccessRoot marks.
int DescribePages(CGPrimitive* gadget, vt::AccessNode* node) {
  auto* controller = static_cast<CGSkPageController*>(gadget);
  node->role = vt::AccessRole::Grouping;
  vt::AccessNode tabs;
  FillAccessBasics(gadget, &tabs);
  tabs.key = AccessKeyOf(gadget, 1);
  tabs.role = vt::AccessRole::PageTabList;
  CGTabPage* current = controller->PageAt(controller->m_current);
  // The strip runs from the tab list's top-left corner, m_stripWidth wide and m_headerHeight high;
  // a tab whose TabRect misses it is marked offscreen, and Act then refuses to press it.
  const vt::Rect strip{tabs.bounds.left, tabs.bounds.top, tabs.bounds.left + controller->m_stripWidth,
                       tabs.bounds.top + controller->m_headerHeight};
  for (int i = 0; i < CountVisibleTabPages(gadget); ++i) {
    auto* page = static_cast<CGTabPage*>(GetVisibleTabPageAt(gadget, i));
    if (!page || !IsKindOfClass(page, GCLASS(CGTabPage))) continue;
    vt::AccessNode tab;
    FillAccessBasics(page, &tab);
    tab.key = AccessKeyOf(page, 1);
    tab.role = vt::AccessRole::PageTab;
    tab.bounds = page->TabRect();
    page->GetText(&tab.name);
    tab.state |= vt::kAccessSelectable | vt::kAccessFocusable | (page == current ? vt::kAccessSelected : 0u);
    tab.pressable = true;
    // A tab scrolled past either end of the strip is drawn nowhere.
    MarkAccessOffscreen(&tab, strip);
    tabs.children.push_back(std::move(tab));
  }
  node->children.push_back(std::move(tabs));
  // Only a shown current page contributes children; the other pages are read only as tabs.
  if (current && IsShown(current)) DescribeAccessChildren(current, node);
  return GACCESS_NODE;
}

// A holder lets its shown children stand in its place; DescribeNothing drops the gadget together
// with everything under it.
int DescribeHolder(CGPrimitive*, vt::AccessNode*) { return GACCESS_HOLDER; }
int DescribeNothing(CGPrimitive*, vt::AccessNode*) { return GACCESS_SKIP; }

// ---- labels to fields ----

bool NeedsLabel(const vt::AccessNode& n) {
  // A node that already has a name keeps it; only the listed roles are given a label's text.
  if (!n.name.empty()) return false;
  switch (n.role) {
    case vt::AccessRole::Edit:
    case vt::AccessRole::ComboBox:
    case vt::AccessRole::CheckBox:
    case vt::AccessRole::RadioButton:
    case vt::AccessRole::PushButton:
    case vt::AccessRole::ProgressBar:
      return true;
    default:
      return false;
  }
}

// Open-ended spans must share at least one unit: [0,10) and [10,20) give min 10 > max 10, false,
// so merely touching rows or columns do not count.
bool Overlap(int a0, int a1, int b0, int b1) { return std::min(a1, b1) > std::max(a0, b0); }

// The label of field among its siblings: on its right (check boxes), on its left, or above.
const vt::AccessNode* LabelOf(const std::vector<vt::AccessNode>& siblings, const vt::AccessNode& field) {
  const vt::Rect& f = field.bounds;
  const vt::AccessNode* best = nullptr;
  // Returns the pointer (null when nothing fits) and also leaves it in best, which is what each if
  // returns.
  auto consider = [&](bool (*fits)(const vt::Rect& label, const vt::Rect& field),
                      int (*distance)(const vt::Rect&, const vt::Rect&)) {
    best = nullptr;
    int bestDistance = 0;
    for (const vt::AccessNode& s : siblings) {
      if (s.role != vt::AccessRole::Label || !fits(s.bounds, f)) continue;
      const int d = distance(s.bounds, f);
      if (!best || d < bestDistance) best = &s, bestDistance = d;
    }
    return best;
  };
  // Right: the label starts no more than 4 px before the field's right edge and less than 40 px
  // after it, and the rows overlap.
  auto onRight = [](const vt::Rect& l, const vt::Rect& r) {
    return l.left >= r.right - 4 && l.left - r.right < 40 && Overlap(l.top, l.bottom, r.top, r.bottom);
  };
  auto onLeft = [](const vt::Rect& l, const vt::Rect& r) {
    return l.right <= r.left + 4 && Overlap(l.top, l.bottom, r.top, r.bottom);
  };
  // Above: the label ends no more than 4 px below the field's top, with a gap under 40 px, and the
  // columns overlap.
  auto above = [](const vt::Rect& l, const vt::Rect& r) {
    return l.bottom <= r.top + 4 && r.top - l.bottom < 40 && Overlap(l.left, l.right, r.left, r.right);
  };
  auto dx = [](const vt::Rect& l, const vt::Rect& r) {
    // Sum of both horizontal gaps: for a field spanning 100 to 200, a label spanning 60 to 96
    // scores 140 + 4 = 144 and beats one spanning 20 to 96 at 180 + 4 = 184.
    return std::abs(l.left - r.right) + std::abs(r.left - l.right);
  };
  auto dy = [](const vt::Rect& l, const vt::Rect& r) { return r.top - l.bottom; };
  const bool check = field.role == vt::AccessRole::CheckBox || field.role == vt::AccessRole::RadioButton;
  if (check && consider(onRight, dx)) return best;
  if (consider(onLeft, dx)) return best;
  if (consider(above, dy)) return best;
  // A value with its unit after it ("hours"), and no label before it.
  return consider(onRight, dx);
}

// Labels are sought only among the children of the same node, one level at a time. Trailing colons
// and blanks are trimmed, so "Speed: " becomes "Speed"; a single label may name several fields.
void NameFields(vt::AccessNode* node) {
  for (vt::AccessNode& child : node->children) {
    if (NeedsLabel(child))
      if (const vt::AccessNode* label = LabelOf(node->children, child)) {
        child.name = label->name;
        while (!child.name.empty() && (child.name.back() == ':' || child.name.back() == ' '))
          child.name.pop_back();
      }
    NameFields(&child);
  }
}

// Marks every node in the subtree whose key equals key, not only the first.
void MarkFocus(vt::AccessNode* node, const vt::AccessKey& key) {
  if (node->key == key) node->state |= vt::kAccessFocused;
  for (vt::AccessNode& child : node->children) MarkFocus(&child, key);
}

// Depth-first match of the key's owner against the addresses of the primitive gadgets under
// gadget, so Act rejects a key whose gadget is no longer in the root's tree before anything is
// built.
CGPrimitive* FindShownGadget(CGPrimitive* gadget, uintptr_t owner) {
  if (reinterpret_cast<uintptr_t>(gadget) == owner) return gadget;
  for (CGCore* c = gadget->GetFirstChild(); c; c = gadget->NextChild(c))
    if (IsPrimitive(c))
      if (CGPrimitive* found = FindShownGadget(static_cast<CGPrimitive*>(c), owner)) return found;
  return nullptr;
}

// The root behind a host's client: the client itself, or the root a view passes its messages to.
CGRoot* RootOf(vt::HostClient* client) {
  // A client that is neither a root nor a holder gives null, and both provider calls then return
  // false.
  if (auto* root = dynamic_cast<CGRoot*>(client)) return root;
  if (auto* holder = dynamic_cast<CGRootHolder*>(client)) return holder->HeldRoot();
  return nullptr;
}

class GadgetAccessProvider : public vt::AccessibleProvider {
 public:
  bool Describe(vt::HostClient* client, vt::AccessNode* root) override {
    CGRoot* gadgetRoot = RootOf(client);
    if (!gadgetRoot) return false;
    DescribeAccessRoot(gadgetRoot, root);
    return true;
  }
  // Rebuilds the tree on each call so that bounds and state are current, then refuses nodes that
  // are not pressable, disabled or offscreen. Every accepted action becomes a click at the node's
  // middle.
  bool Act(vt::HostClient* client, const vt::AccessKey& key, vt::AccessAction action) override {
    (void)action;  // a toggle is the click on the box, as a press is the click on a button
    CGRoot* root = RootOf(client);
    if (!root || !FindShownGadget(root, key.owner)) return false;
    vt::AccessNode tree;
    DescribeAccessRoot(root, &tree);
    const vt::AccessNode* node = vt::FindAccessNode(tree, key);
    if (!node || !node->pressable || (node->state & (vt::kAccessDisabled | vt::kAccessOffscreen)))
      return false;
    // Through the client, as the host's own click goes (a view keeps its focus road).
    vt::PressAtMiddle(client, node->bounds);
    return true;
  }
};

}  // namespace

void RegisterAccessDescriber(const SGClassInfo* cls, GAccessDescriber describer) {
  // A later registration for the same record overwrites the earlier one.
  Describers()[cls] = describer;
}

vt::AccessKey AccessKeyOf(const CGPrimitive* gadget, uint64_t part) {
  // Part 0 is the gadget's own node; part 1 is used for a page's tab and a controller's tab list.
  return vt::AccessKey{reinterpret_cast<uintptr_t>(gadget), part};
}

// Depth-first over primitives; the first tab page with a matching key decides the result, true
// only when its parent is a page controller and ShowTab reports that the strip moved.
bool ShowAccessTab(CGPrimitive* root, const vt::AccessKey& key) {
  if (!root) return false;
  for (CGCore* c = root->GetFirstChild(); c; c = root->NextChild(c)) {
    if (!IsPrimitive(c)) continue;
    auto* child = static_cast<CGPrimitive*>(c);
    if (IsKindOfClass(child, GCLASS(CGTabPage)) && AccessKeyOf(child, 1) == key) {
      CGCore* parent = child->GetParent();
      return IsKindOfClass(parent, GCLASS(CGSkPageController)) &&
             static_cast<CGSkPageController*>(parent)->ShowTab(static_cast<CGTabPage*>(child));
    }
    if (ShowAccessTab(child, key)) return true;
  }
  return false;
}

// Only ORs bits into state, so state set earlier is kept; the description is set only when help
// text exists.
void FillAccessBasics(CGPrimitive* gadget, vt::AccessNode* node) {
  node->key = AccessKeyOf(gadget);
  gadget->GetAbsoluteRect(&node->bounds);
  if (!gadget->HasEffectiveStyle(GSTYLE_ENABLED)) node->state |= vt::kAccessDisabled;
  if (const std::string* help = gadget->GetHelpText()) node->description = *help;
}

void MarkAccessOffscreen(vt::AccessNode* node, const vt::Rect& view) {
  // Only a node lying wholly outside view is marked; one that is partly shown stays readable.
  if (vt::IntersectRects(node->bounds, view).IsEmpty()) node->state |= vt::kAccessOffscreen;
}

std::string AccessTextOf(CGPrimitive* gadget) {
  std::string text;
  gadget->GetText(&text);
  if (text.empty()) gadget->GetTooltipText(&text);
  return text;
}

void DescribeAccessGadget(CGPrimitive* gadget, vt::AccessNode* parent) {
  // A hidden gadget adds nothing, not even its children. The basics are filled before the
  // describer runs, so a describer can read or override bounds and key; a SKIP result discards the
  // node even if children were added to it.
  if (!IsShown(gadget)) return;
  vt::AccessNode node;
  FillAccessBasics(gadget, &node);
  GAccessDescriber describer = DescriberOf(gadget);
  const int what = describer ? describer(gadget, &node) : GACCESS_HOLDER;
  if (what == GACCESS_NODE)
    parent->children.push_back(std::move(node));
  else if (what == GACCESS_HOLDER)
    DescribeAccessChildren(gadget, parent);
}

void DescribeAccessChildren(CGPrimitive* gadget, vt::AccessNode* node) {
  // Only primitive children are described, in the order NextChild gives.
  for (CGCore* c = gadget->GetFirstChild(); c; c = gadget->NextChild(c))
    if (IsPrimitive(c)) DescribeAccessGadget(static_cast<CGPrimitive*>(c), node);
}

CGPrimitive* AccessFocusGadget(const CGRoot* root) {
  // Open editors are tried in a fixed order: text, then password, then combo, each counting only
  // while its control exists and is visible.
  if (CTextEdit* edit = root->GetTextEditor(); edit && edit->Control() && edit->Control()->IsVisible())
    return edit->GetGadget();
  if (CTextEdit* edit = root->GetPasswordEditor(); edit && edit->Control() && edit->Control()->IsVisible())
    return edit->GetGadget();
  if (CCombo* combo = root->GetComboEditor(); combo && combo->Control() && combo->Control()->IsVisible())
    return combo->GetGadget();
  // No editor open: the control the keyboard walk stands on (Tab, Shift+Tab, a click), told only
  // while the keyboard is in the window: with it in another widget or window the control keeps
  // its place for when it comes back, as its ring does. (An open editor still stands for its
  // field, which names it.)
  if (!root->HasKeyboard()) return nullptr;
  if (vt::GadgetKeyFocus* keys = root->GetKeyFocus()) return keys->FocusedGadget();
  return nullptr;
}

void DescribeAccessRoot(CGRoot* root, vt::AccessNode* node) {
  // Order matters: all siblings must be described before NameFields can match labels, and focus is
  // marked last. A focused tab page is looked up with part 1, so its tab node carries the focus.
  node->key = AccessKeyOf(root);
  root->GetAbsoluteRect(&node->bounds);
  DescribeAccessChildren(root, node);
  NameFields(node);
  // A page the keyboard stands on is read as its tab (the page itself is no node).
  if (CGPrimitive* focus = AccessFocusGadget(root))
    MarkFocus(node, AccessKeyOf(focus, IsKindOfClass(focus, GCLASS(CGTabPage)) ? 1 : 0));
}

void InstallGadgetAccessible() {
  RegisterAccessDescriber(GCLASS(CGLabel), DescribeLabel);
  RegisterAccessDescriber(GCLASS(CGButton), DescribeNothing);
  RegisterAccessDescriber(GCLASS(CGPushButton), DescribePushButton);
  RegisterAccessDescriber(GCLASS(CGIconButton), DescribePushButton);
  RegisterAccessDescriber(GCLASS(CGColorButton), DescribePushButton);
  RegisterAccessDescriber(GCLASS(CGToggleButton), DescribeToggle);
  RegisterAccessDescriber(GCLASS(CGTextEdit), DescribeField);
  RegisterAccessDescriber(GCLASS(CGComboBox), DescribeField);
  RegisterAccessDescriber(GCLASS(CGInt64Digital), DescribeField);
  RegisterAccessDescriber(GCLASS(CGIntDigital), DescribeField);
  RegisterAccessDescriber(GCLASS(CGSkProgressBar), DescribeProgress);
  RegisterAccessDescriber(GCLASS(CGGroupBox), DescribeGroupBox);
  RegisterAccessDescriber(GCLASS(CGSkRadioGroupBox), DescribeRadioGroupBox);
  RegisterAccessDescriber(GCLASS(CGSkPageController), DescribePages);
  RegisterAccessDescriber(GCLASS(CGScrollBar), DescribeNothing);
  RegisterAccessDescriber(GCLASS(CGSkSplitter), DescribeNothing);
  RegisterAccessDescriber(GCLASS(CGSpreader), DescribeNothing);
  RegisterAccessDescriber(GCLASS(CGBar), DescribeNothing);
  RegisterAccessDescriber(GCLASS(CGGroup), DescribeHolder);
  // A function-local static keeps the provider alive for the whole process; calling this again
  // re-registers the same describers and the same provider.
  static GadgetAccessProvider provider;
  vt::SetAccessibleProvider(&provider);
}
