// TreeExpansion: a node of a tree unfolding or folding, told to a screen reader.
//
// Qt's tree view unfolds and folds its nodes on Right and Left, '+', '-' and '*' (and a click on
// a node's box) and tells a reader nothing of it: the node the keyboard stands on says
// "collapsed", Right unfolds it in silence, and the user learns of it only from the next Down.
// Each node that unfolds or folds is told as its expanded state changing, on its own cell, as a
// reader hears any other state of the node it stands on.
//
// Qt's bridge to the accessibility bus of this generation passes on a change of the checked, the
// disabled or the focused state, but none of the expanded state: a reader on the bus would still
// hear nothing. Where the bridge drops it, the change is sent on the bus here as the bridge sends
// the others, by every object that tells one (a tree's node, a drawn legend's axis heading); a Qt
// whose bridge passes it on is left to send it, heard once.
#pragma once

class QAccessibleInterface;
class QTreeView;

namespace vt {

// From now on, each node of view that unfolds or folds is told as its expanded state changing.
void TellTreeExpansion(QTreeView* view);

// The object's expanded state has changed: told on the accessibility bus, where a client listens
// there and Qt's bridge drops the change, as the object's state-changed:expanded event with its
// state now. Qt's own accessibility event is the caller's.
void TellExpandedOnTheBus(QAccessibleInterface* object);

}  // namespace vt
