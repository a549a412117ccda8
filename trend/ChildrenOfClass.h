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

// The same children in an array the caller keeps, emptied first: element i is what a look-up by
// index i gives. A walk made at every layout of a plot fills the array it filled the time before
// and takes no memory afresh.
template <class T>
void ChildrenOfClass(const CGCore* parent, const SGClassInfo* cls, int limit, std::vector<T*>* out) {
  out->clear();
  ForEachChildOfClass<T>(parent, cls, limit, [&](T* child, int) { out->push_back(child); });
}

// The same children in a new array.
template <class T>
std::vector<T*> ChildrenOfClass(const CGCore* parent, const SGClassInfo* cls, int limit) {
  std::vector<T*> children;
  ChildrenOfClass<T>(parent, cls, limit, &children);
  return children;
}
