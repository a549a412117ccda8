// A host window's client that is not itself a root but owns one and passes the host's messages
// on to it (a document's view): what the root shows is what the host shows, so that the
// accessible tree (GAccessible.h) of such a host is its root's.
#pragma once

class CGRoot;

class CGRootHolder {
 public:
  virtual ~CGRootHolder() = default;
  // The root the client passes the host's messages to; null when it has none now.
  virtual CGRoot* HeldRoot() const = 0;
};
