// Output names (see OutputNames.h).
#include "formshift/OutputNames.h"

#include <cerrno>

#include "platform/base/FileSystem.h"
#include "platform/base/FileTransfer.h"
#include "platform/base/Numbers.h"
#include "platform/base/Paths.h"

namespace formshift {

bool SplitExtension(std::string_view path, std::string& stem, std::string& extension) {
  // Only a "." in the file name counts: a dotted folder name is no extension.
  std::size_t nameStart = path.find_last_of('/');
  nameStart = nameStart == std::string_view::npos ? 0 : nameStart + 1;
  std::size_t dot = path.find_last_of('.');
  if (dot == std::string_view::npos || dot < nameStart) return false;
  stem.assign(path.substr(0, dot));
  extension.assign(path.substr(dot));
  return true;
}

namespace {

// The names an output may take, in order: stem + middle + extension for 0, then the same with
// "_1", "_2" and so on before the extension.
std::string Candidate(const std::string& stem, const std::string& middle, const std::string& extension,
                      long n) {
  return n == 0 ? stem + middle + extension : stem + middle + vt::FormatC("_%ld", n) + extension;
}

}  // namespace

bool FirstFreeName(const std::string& stem, const std::string& middle, const std::string& extension,
                   std::string& name, long* number) {
  // A look at a free name leaves its ENOENT: a caller that reads errno after a later failure
  // must not take it for that failure's reason.
  const int before = errno;
  for (long n = 0;; ++n) {
    std::string candidate = Candidate(stem, middle, extension, n);
    if (candidate.size() >= kMaxPath) {
      errno = ENAMETOOLONG;
      return false;
    }
    switch (vt::NameExistence(candidate)) {
      case vt::Existence::Absent:
        name = std::move(candidate);
        if (number) *number = n;
        errno = before;
        return true;
      case vt::Existence::Present:
        break;
      case vt::Existence::Error:
        // A name that cannot be looked at may hold the user's file: the search stops there
        // rather than take it for free.
        return false;
    }
  }
}

bool PublishUnderFreeName(const std::string& temporary, const std::string& stem, const std::string& middle,
                          const std::string& extension, std::string& name) {
  // The names before the one given were taken when it was found: the renames start at it.
  long n = 0;
  for (std::string candidate = Candidate(stem, middle, extension, 0); candidate != name;
       candidate = Candidate(stem, middle, extension, ++n)) {
    if (candidate.size() >= kMaxPath) {
      errno = EINVAL;
      return false;
    }
  }
  return vt::PublishFileUnderFreeName(
      temporary,
      [&](std::string& next) {
        next = Candidate(stem, middle, extension, n++);
        return next.size() < kMaxPath;
      },
      name);
}

bool PublishTogetherUnderFreeNumber(const std::vector<std::string>& temporaries, const std::string& stem,
                                    const std::vector<std::string>& middles, const std::string& extension,
                                    long first, std::vector<std::string>& names) {
  long n = first;
  return vt::PublishFilesUnderFreeNames(
      temporaries,
      [&](std::vector<std::string>& next) {
        next.clear();
        for (const std::string& middle : middles) {
          next.push_back(Candidate(stem, middle, extension, n));
          if (next.back().size() >= kMaxPath) return false;
        }
        ++n;
        return true;
      },
      names);
}

std::string BareFileName(std::string_view path) {
  std::string_view name = vt::FileNamePart(path);
  return std::string(name.substr(0, name.size() - vt::ExtensionPart(name).size()));
}

}  // namespace formshift
