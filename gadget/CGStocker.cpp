// The object pool (see CGStocker.h). Sub-pools are never deleted while the program runs: an
// emptied one is reused for the next class that has none.
#include "gadget/CGStocker.h"

#include "gadget/ClassRecords.h"

// Each class has its own record, so the pool tells a sub-pool and the pool apart by GetClassInfo
// and not by the C++ type.
const SGClassInfo* CGSubStocker::GetClassInfo() const { return GCLASS(CGSubStocker); }
const SGClassInfo* CGStocker::GetClassInfo() const { return GCLASS(CGStocker); }

void CGStocker::Put(CGCore* gadget) {
  if (!gadget) return;
  const SGClassInfo* cls = gadget->GetClassInfo();
  CGSubStocker* sub = nullptr;
  // Put matches a sub-pool by class even when it is empty, so a class keeps a single sub-pool
  // while it stays bound.
  for (CGCore* c = GetFirstChild(); c && !sub; c = NextChild(c))
    if (static_cast<CGSubStocker*>(c)->GetPooledClass() == cls) sub = static_cast<CGSubStocker*>(c);
  // Otherwise the search runs from the back for an empty sub-pool and rebinds it to this class, so
  // emptied sub-pools are reused before a new one is made.
  for (CGCore* c = GetLastChild(); c && !sub; c = PrevChild(c))
    if (!c->GetFirstChild()) sub = static_cast<CGSubStocker*>(c);
  if (!sub) sub = new CGSubStocker(this);
  sub->SetPooledClass(cls);
  gadget->Detach();
  gadget->LinkAsLastChild(sub);
}

CGCore* CGStocker::Find(const SGClassInfo* cls) {
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c)) {
    if (static_cast<CGSubStocker*>(c)->GetPooledClass() != cls) continue;
    if (!c->GetFirstChild()) return nullptr;
    c->Detach();
    // Moving the hit sub-pool to the front makes the next search for the same class end at once.
    c->LinkAsFirstChild(this);
    return c->GetFirstChild();
  }
  return nullptr;
}

CGCore* CGStocker::Take(const SGClassInfo* cls, CGCore* parent) {
  CGCore* gadget = Find(cls);
  if (!gadget) return nullptr;
  // Detaching from the sub-pool is what removes the gadget from the pool; an emptied sub-pool
  // keeps its class.
  gadget->Detach();
  if (parent) gadget->LinkAsLastChild(parent);
  return gadget;
}
