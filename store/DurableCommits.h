// How our databases that take imported data commit: a commit that has returned survives a power
// cut, and a cut at any moment of a commit leaves the database whole.
//
// The index of a storage and its import list are written by every import. Both must stay whole
// through a power cut, and their order matters: an import list row that says a source file was
// imported must never outlive the index row that lists the file. So every commit is synced before
// it returns, and the booking in the list follows the index's commit. (The worker's bookings of an
// import group alone keep the list whole without waiting for their commit's end: a cut that takes
// them back leaves files stored and unbooked, which the next run books; see CVTImportList.cpp.)
#pragma once

class CRDBConnection;

namespace vtstore {

// Sets the connection to commit durably: a rollback journal kept between transactions and
// truncated at each commit, with the engine's full syncs (or, where the journal cannot be kept,
// deleted and its folder synced). False when the engine refused the syncs.
bool UseDurableCommits(CRDBConnection& connection);

}  // namespace vtstore
