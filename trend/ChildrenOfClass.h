// The children of a gadget that are of one class, walked once in child order. A trend panel holds
// a hundred traces, buffers, alarm bands and two hundred cursor value boxes: a loop that looked up
// each by its index walked the children from the first for every one of them.
#pragma once
#include <vector>

#include "gadget/CGCore.h"

// fn(child, index) for the first `limit` children of parent that are of class cls (or of a class
// derived from it), index counting those children from 0.
template <class T, class Fn>
void ForEachChildOfClass(const CGCore* parent, const SGClassInfo* cls, int limit, Fn&& fn) {
  if (!parent) return;
  int k = 0;
  for (CGCore* c = parent->GetFirstChild(); c && k < limit; c = parent->NextChild(c))
    if (IsKindOfClass(c, cls)) fn(static_cast<T*>(c), k++);
}

// The same children in an array: element i is what a look-up by index i gives.
template <class T>
std::vector<T*> ChildrenOfClass(const CGCore* parent, const SGClassInfo* cls, int limit) {
  std::vector<T*> children;
  ForEachChildOfClass<T>(parent, cls, limit, [&](T* child, int) { children.push_back(child); });
  return children;
}
