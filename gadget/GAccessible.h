// What a root's gadgets tell a screen reader: the accessible tree of a root (AccessibleProvider.h)
// made from its gadget tree, and the provider that hands it to the host windows.
//
// Each gadget class may have a describer, found along its class record chain as the kind tests
// are; the nearest class's describer says whether the gadget is one node (with its role, name,
// value and state, and its children as it chooses), whether it only holds other gadgets (its
// shown children then stand in its place) or whether nothing of it is read. The framework's
// widgets have theirs here; the sheets, lists and the trend display add their own.
//
// A field with no name of its own is named by its label: the label on its left on the same line,
// else the label just above it, else the one on its right (a check box: that one first). A node's bounds are
// in root coordinates, which are the host's client coordinates. The gadget whose in-place editor
// is open is the focused one (a column: the cell of the sheet's focus line).
#pragma once
#include <cstdint>
#include <string>

#include "gadget/CGCore.h"
#include "platform/gui/AccessibleProvider.h"

class CGPrimitive;
class CGRoot;

enum GACCESS : int {
  GACCESS_SKIP = 0,    // nothing of the gadget is read
  GACCESS_NODE = 1,    // the gadget is the node the describer filled
  GACCESS_HOLDER = 2,  // its shown children stand in its place
};

using GAccessDescriber = int (*)(CGPrimitive* gadget, vt::AccessNode* node);

// The describer of cls and its descendants (a later call for the same class replaces it).
void RegisterAccessDescriber(const SGClassInfo* cls, GAccessDescriber describer);
// The key of a gadget's node, or of a part of it.
vt::AccessKey AccessKeyOf(const CGPrimitive* gadget, uint64_t part = 0);
// Appends the node (or nodes) of every shown child of gadget to node's children, in creation order.
void DescribeAccessChildren(CGPrimitive* gadget, vt::AccessNode* node);
// Appends the node (or nodes) of gadget to parent's children, when it is shown.
void DescribeAccessGadget(CGPrimitive* gadget, vt::AccessNode* parent);
// Fills node's key, bounds and the common state bits (disabled) of gadget.
void FillAccessBasics(CGPrimitive* gadget, vt::AccessNode* node);
// Marks node as drawn nowhere now when its bounds lie wholly outside view, the part of its
// scrolled or folded view that is shown.
void MarkAccessOffscreen(vt::AccessNode* node, const vt::Rect& view);
// Scrolls the page tab whose node has key wholly into its tab strip, when it is a tab of a page
// under root; true when the strip moved.
bool ShowAccessTab(CGPrimitive* root, const vt::AccessKey& key);
// The text of a gadget (GetText), or its tooltip text when it has none.
std::string AccessTextOf(CGPrimitive* gadget);
// The gadget told as focused: the one whose in-place editor (text or drop-down) is shown, else the
// one the keyboard walk stands on while the root's window holds the keyboard; else null.
CGPrimitive* AccessFocusGadget(const CGRoot* root);
// The accessible tree of a root: its key, bounds and children, fields named by their labels.
void DescribeAccessRoot(CGRoot* root, vt::AccessNode* node);
// Installs the describers of the framework's widgets and the process's provider for the roots.
void InstallGadgetAccessible();
