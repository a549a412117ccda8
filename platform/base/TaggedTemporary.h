// Tagged temporaries: hidden temporary outputs whose names say which process writes them, so that
// what a killed writer left can be told from what a live one is writing by the name alone.
//
// A writer that renames a finished file onto its temporary's name (the workbook writer does) puts
// a new file under that name: a lock or a record held on the first file says nothing about the
// second, and a kill between that rename and the final one leaves a hidden file nothing removes.
// The name outlives every such rename. It carries the writer's tag: the machine, the boot, the
// process id and the process's start time, "<machine>-<boot>-<pid>-<start>", and it is
// ".~vt-<tag>~<name>.tmpXXXXXX" beside the final name (CreateTemporaryFor of TaggedTemporaryBase).
//
// A process is gone when it ran on this machine and either the machine has booted since, or no
// process of that id runs now, or the one that does started at another time (the id was reused).
// A temporary of another machine (a shared folder) or of a process whose state cannot be read is
// never taken. RemoveAbandonedTaggedTemporaries removes, in one folder, only names of this exact
// shape whose writer is gone, only regular files of this user that no one holds a lock on, and
// only while the name still leads to the file it looked at.
#pragma once
#include <string>

namespace vt {

// The tag of this process; empty when the system does not tell the boot or the start time (then
// no name carries a tag, and nothing is removed by one).
std::string ProcessTag();

// The path whose temporary (CreateTemporaryFor, OwnedTemporaryFile::Create) carries this
// process's tag: path's folder, then "~vt-<tag>~" and path's name. path itself without a tag.
std::string TaggedTemporaryBase(const std::string& path);

enum class TaggedWriter {
  Alive,    // the process that writes it runs
  Gone,     // it ended (or the machine was restarted since)
  Unknown,  // no tag of ours, another machine's, or a state that cannot be read
};
// Whose a folder entry's name is.
TaggedWriter WriterOfTaggedName(const std::string& name);

// Removes the tagged temporaries in folder whose writer is gone; returns how many went.
int RemoveAbandonedTaggedTemporaries(const std::string& folder);

}  // namespace vt
