// Folder and GUID helpers of the data store.
//
// Small free functions on folder trees and GUID texts for the storage manager, the storages,
// their maintenance and the import. Paths are POSIX paths; a usable path is an absolute one
// (vt::IsUsablePath) and a path, with the separator a folder tree adds, stays below the
// program's 260-character limit. Enumeration skips "." and ".." and goes in name order.
#pragma once
#include <cstdint>
#include <string>

#include "platform/base/FileSystem.h"
#include "platform/base/Guid.h"

// Creates the folder and every missing folder above it. False for an unusable path, for one of
// 259 characters or more (the separator added at its end makes 260), and when a creation fails.
bool CreateFolderTree(const std::string& path);
// CreateFolderTree whose new folders last through a power cut: the folder holding each folder it
// made is flushed. False also when a flush fails or a level cannot be looked at. Files renamed into the
// folder then need only the folder itself flushed (vt::FlushFolderOf of the file).
bool CreateFolderTreeDurably(const std::string& path);
// Deletes the folder with everything below it, read-only files included. False for an empty or
// unusable path, a folder that cannot be enumerated, or anything that cannot be deleted.
bool DeleteFolderTree(const std::string& path);
// The folder's direct sub-folders as full paths, stored while array is given and fewer than
// capacity are stored; count receives how many there are (also beyond capacity). True, also for
// a missing folder (none); false when the folder's listing failed (count 0: not known).
bool ListSubfolders(const std::string& folder, std::string* array, int capacity, int& count);
// Files (not folders) in the folder and all its sub-folders; 0 for a missing folder, -1 when a
// folder of the tree exists and cannot be listed whole.
int CountFilesInTree(const std::string& folder);
// Whether the file can be read from its first byte to its last (in pieces: memory stays bounded).
// A file that is refused as damaged and reads whole is damaged; one that does not read is on a
// disk that failed, which says nothing about its contents.
bool ReadsWhole(const std::string& path);
// The sum of the sizes of all files in the folder and all its sub-folders.
uint64_t GetFolderSize(const std::string& folder);
// The component after the last separator, trailing separators ignored; false for a null out.
bool GetLastPathComponent(const std::string& path, std::string* out);
// Removes the run of separators at the end of the path, in place.
void TrimTrailingBackslashes(std::string& path);
// The GUID as upper-case 8-4-4-4-12 text without braces.
void GuidToString(const vt::Guid& guid, std::string& out);
// A new random GUID, as GuidToString writes it.
void NewGuidString(std::string& out);
// Whether the storage-relative path lies below the top folder ("FILES" or "TRASH") and cannot
// leave it: "top/" followed by parts that are neither empty, "." nor "..". A path of another
// storage or of the index itself can only be reached through such parts (or from outside, which
// the prefix excludes).
bool IsPathUnder(const std::string& path, const char* top);
// Whether the stored file at the storage-relative path (below top, as IsPathUnder takes it) is a
// regular file of the storage folder reached through no symbolic link: a link planted in the
// storage, as a file or as one of its folders, would lead a copy out of the storage to a file
// elsewhere. False (errno: ELOOP for a link or a part of another kind, EINVAL for a path not below
// top, else the failed look's own) when not.
bool IsStoredFileWithoutLink(const std::string& storageFolder, const std::string& relativePath,
                             const char* top);
// The same look at a name that may be missing: true also when a part of the way is not there (then
// nothing stands at the name), false with the same errno as IsStoredFileWithoutLink otherwise.
bool IsWayWithoutLink(const std::string& storageFolder, const std::string& relativePath, const char* top);
// A file left at two names, kept and second, by a move made as a link whose removal of a name
// stopped half-way: second goes when it is a link of the file at kept; a different file there
// stays (a file too many is found by the storage check, a file deleted wrongly is lost). What
// stands at second then: Absent once removed, Present for another file, Error when either name
// could not be looked at or second could not be removed (whoever asked tries again later: a look
// that failed is no answer that the file is another).
vt::Existence DropSecondName(const std::string& kept, const std::string& second);
