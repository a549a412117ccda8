// The gadget object tree: linking, unlinking, deletion of subtrees and the searches.
#include "gadget/CGCore.h"

#include <cassert>
#include <string>

#include "gadget/CGRootMaster.h"
#include "gadget/CGStocker.h"
#include "gadget/ClassRecords.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/StringTable.h"

bool IsKindOfClass(const CGCore* node, const SGClassInfo* cls) {
  if (!node) return false;
  // Walks from the node's record up through each parent record, so a node is a kind of its own
  // class and of every base class recorded above it.
  for (const SGClassInfo* r = node->GetClassInfo(); r; r = r->parent)
    if (r == cls) return true;
  return false;
}

// A new node starts as a ring of one with no parent, which is the state LinkAsLastChild asserts.
CGCore::CGCore(int id, CGCore* parent) : m_id(id), m_parent(nullptr), m_next(this), m_prev(this) {
  if (parent) LinkAsLastChild(parent);
}

CGCore::~CGCore() {
  // Children go in ring order, each with its whole subtree; each one unlinks itself.
  while (m_firstChild) delete m_firstChild;
  // Once the children are gone, the node leaves its own ring. When the parent is the one being
  // destroyed, this advances the parent's first child, which is what moves the parent's delete
  // loop on.
  Unlink();
}

const SGClassInfo* CGCore::GetClassInfo() const { return GCLASS(CGCore); }

void CGCore::Unlink() {
  assert(m_prev->m_next == this && m_next->m_prev == this && "the sibling ring is intact");
  // A first child hands that role to its next sibling, or leaves null when it was the only one in
  // its ring.
  if (m_parent && m_parent->m_firstChild == this) m_parent->m_firstChild = m_next == this ? nullptr : m_next;
  m_prev->m_next = m_next;
  m_next->m_prev = m_prev;
  // Resetting to a ring of one lets the Link operations' asserts accept the node again; m_parent
  // is left as it was.
  m_next = m_prev = this;
}

void CGCore::Detach() { Unlink(); }

void CGCore::Release() {
  CGStocker* stocker = g_rootMaster ? g_rootMaster->GetStocker() : nullptr;
  if (stocker)
    stocker->Put(this);
  else
    delete this;
}

void CGCore::Reattach(CGCore* newParent) {
  Detach();
  if (!newParent) newParent = g_rootMaster;
  if (newParent) LinkAsLastChild(newParent);
}

void CGCore::ReleaseChildren() {
  while (m_firstChild) m_firstChild->Release();
}

void CGCore::LinkAsLastChild(CGCore* parent) {
  assert(m_next == this && m_prev == this);
  m_parent = parent;
  CGCore* first = parent->m_firstChild;
  if (!first) {
    parent->m_firstChild = this;
    return;
  }
  // Inserting just before the first child of a circular ring puts the node at the end. Children A
  // and B become A, B and this, and A's prev is now this.
  m_next = first;
  m_prev = first->m_prev;
  first->m_prev->m_next = this;
  first->m_prev = this;
}

void CGCore::LinkAsFirstChild(CGCore* parent) {
  // Because the ring is circular, the new last child is also the one just before the old first, so
  // renaming it as first makes it the head.
  LinkAsLastChild(parent);
  parent->m_firstChild = this;
}

void CGCore::LinkAfter(CGCore* sibling) {
  assert(m_next == this && m_prev == this);
  // A null sibling leaves the node detached, with its parent pointer unchanged.
  if (!sibling) return;
  m_parent = sibling->m_parent;
  m_prev = sibling;
  m_next = sibling->m_next;
  sibling->m_next->m_prev = this;
  sibling->m_next = this;
}

void CGCore::LinkBefore(CGCore* sibling) {
  assert(m_next == this && m_prev == this);
  if (!sibling) return;
  m_parent = sibling->m_parent;
  m_next = sibling;
  m_prev = sibling->m_prev;
  sibling->m_prev->m_next = this;
  sibling->m_prev = this;
  // Inserting before the first child makes the new node the first.
  if (m_parent && m_parent->m_firstChild == sibling) m_parent->m_firstChild = this;
}

CGCore* CGCore::FindAncestorOfClass(const SGClassInfo* cls) const {
  for (const CGCore* n = this; n; n = n->m_parent)
    if (IsKindOfClass(n, cls)) return const_cast<CGCore*>(n);
  return nullptr;
}

CGCore* CGCore::GetRoot() const { return FindAncestorOfClass(GCLASS(CGRoot)); }

CGCore* CGCore::GetTopAncestor() const {
  const CGCore* n = this;
  while (n->m_parent) n = n->m_parent;
  return const_cast<CGCore*>(n);
}

int CGCore::GetSiblingIndex() const {
  if (!m_parent) return -1;
  int i = 0;
  // Ring position counted from the first child, which is 0.
  for (CGCore* c = m_parent->m_firstChild; c && c != this; c = m_parent->NextChild(c)) ++i;
  return i;
}

int CGCore::GetSiblingIndexOfClass(const SGClassInfo* cls) const {
  if (!m_parent) return -1;
  int count = 0;
  for (CGCore* c = m_parent->m_firstChild; c; c = m_parent->NextChild(c)) {
    // Matching siblings are counted up to and including this node. For siblings X (cls), Y (other)
    // and this (cls), the count is 2 and the result 1; with no match the result is -1.
    if (IsKindOfClass(c, cls)) ++count;
    if (c == this) break;
  }
  return count - 1;
}

int CGCore::CountChildren() const {
  int n = 0;
  for (CGCore* c = m_firstChild; c; c = NextChild(c)) ++n;
  return n;
}

int CGCore::CountChildrenOfClass(const SGClassInfo* cls) const {
  int n = 0;
  for (CGCore* c = m_firstChild; c; c = NextChild(c))
    if (IsKindOfClass(c, cls)) ++n;
  return n;
}

CGCore* CGCore::GetChildAt(int i) const {
  // Checking against the count first keeps the walk below inside the ring, at the cost of a second
  // pass.
  if (i < 0 || i >= CountChildren()) return nullptr;
  CGCore* c = m_firstChild;
  while (i-- > 0) c = c->m_next;
  return c;
}

CGCore* CGCore::GetFirstChildOfClass(const SGClassInfo* cls) const { return GetChildOfClassAt(cls, 0); }

CGCore* CGCore::GetChildOfClassAt(const SGClassInfo* cls, int n) const {
  for (CGCore* c = m_firstChild; c; c = NextChild(c))
    if (IsKindOfClass(c, cls) && n-- == 0) return c;
  return nullptr;
}

CGCore* CGCore::FindById(int id) const {
  // Depth-first and preorder: the node itself first, then each child's subtree in ring order; the
  // first match wins.
  if (m_id == id) return const_cast<CGCore*>(this);
  for (CGCore* c = m_firstChild; c; c = NextChild(c))
    if (CGCore* found = c->FindById(id)) return found;
  return nullptr;
}

CGCore* CGCore::FindByClass(const SGClassInfo* cls) const {
  if (IsKindOfClass(this, cls)) return const_cast<CGCore*>(this);
  for (CGCore* c = m_firstChild; c; c = NextChild(c))
    if (CGCore* found = c->FindByClass(cls)) return found;
  return nullptr;
}

bool CGCore::IsInSubtree(const CGCore* other) const {
  // Walks up from other, so a node counts as being in its own subtree.
  for (const CGCore* n = other; n; n = n->m_parent)
    if (n == this) return true;
  return false;
}

CGCore* TakeFromStocker(const SGClassInfo* cls, CGCore* parent) {
  CGStocker* stocker = g_rootMaster ? g_rootMaster->GetStocker() : nullptr;
  return stocker ? stocker->Take(cls, parent) : nullptr;
}

void ShowOutOfMemoryMessage(std::string_view detail) {
  std::string text = vt::LoadString(61475);
  // The detail follows the resource text directly, with nothing inserted between them.
  text += detail;
  vt::MessageBox(vt::CurrentDesktop().MainWindow(), text, "", vt::kMbOk);
}
