// Output names: where a converted file goes.
//
// Outputs never overwrite a file: the first free name of the form stem + middle + extension,
// then stem + middle + "_1" + extension, "_2" and so on, is taken. A name where anything stands,
// a symbolic link leading nowhere included, is not free. Paths, like every path the program
// keeps in fixed fields, stay below 260 bytes.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace formshift {

constexpr std::size_t kMaxPath = 260;

// Splits a path at the last "." of its file name: the extension runs from there to the end.
// False when the file name has no ".".
bool SplitExtension(std::string_view path, std::string& stem, std::string& extension);

// The first name of stem + middle [+ "_n"] + extension at which nothing stands (and its n, 0 for
// the name without a number, in number).
// False when the candidate reaches kMaxPath bytes before a free one is found, and when a candidate
// cannot be looked at (errno of the failed look): a name is free only when the system says nothing
// stands there.
bool FirstFreeName(const std::string& stem, const std::string& middle, const std::string& extension,
                   std::string& name, long* number = nullptr);
// Gives a whole temporary file the first of the same names from name on (one that FirstFreeName
// gave for these parts) that is free when it is renamed, so that no other writer's file is
// replaced even when it took the name in between; name is then the name the file took. False
// also when the file cannot be renamed (the temporary file then stays).
bool PublishUnderFreeName(const std::string& temporary, const std::string& stem, const std::string& middle,
                          const std::string& extension, std::string& name);

// The files of one output take one number together: whole temporary files (one for each middle,
// the middles all different) take the names stem + middle [+ "_n"] + extension with the first n
// from first on at which every one of them is free when they are renamed, none replacing a file;
// names are the names taken, in order. False when no number is left below kMaxPath or a name
// cannot be looked at or a file cannot be renamed (the temporary files then stay).
bool PublishTogetherUnderFreeNumber(const std::vector<std::string>& temporaries, const std::string& stem,
                                    const std::vector<std::string>& middles, const std::string& extension,
                                    long first, std::vector<std::string>& names);

// The file name of a path without its folder and extension.
std::string BareFileName(std::string_view path);

}  // namespace formshift
