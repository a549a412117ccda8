// CFileConvert32Imp: the text outputs, written through the Formcast32 library.
//
// In multi-sheet mode (the program's only use) every sheet becomes a file of its own, named
// from the opened path and the sheet name ("data.txt" and sheet "1" give "data_1.txt"; an
// empty sheet name gives "data.txt"). The files of one output carry one number: beside an older
// "data.txt" the sheets "" and "Alarm list" give "data_1.txt" and "data_Alarm list_1.txt", never
// a main file paired with another conversion's lists. Each AddSheet closes the previous file;
// Close closes the last and gives all of them their names together, the first number free for
// all (a sheet that repeats another's name takes the next free name after), and logs them. Dates and times
// are written as the quoted texts "2010/05/10" and "09:00:00" of the display zone. In single-file mode Open
// opens the path itself (a read-only file there is refused), AddSheet is refused and nothing is logged.
//
// Every file is written under a hidden temporary name beside its final one and takes that name
// only when it is whole: a conversion killed or failed midway never leaves a cut file under a
// name the user sees. A new file has the usual mode of a new file (0644 less the umask); one
// that replaces a file in single-file mode keeps that file's mode.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "formshift/IFileConverterImp.h"
#include "platform/base/OwnedTemporaryFile.h"

class CFileConvert32Imp : public IFileConverterImp {
 public:
  CFileConvert32Imp() = default;
  ~CFileConvert32Imp() override;
  CFileConvert32Imp(const CFileConvert32Imp&) = delete;
  CFileConvert32Imp& operator=(const CFileConvert32Imp&) = delete;

  int Open(FILE_FORMAT_TYPE type, const char* path, bool singleFile) override;
  int Close() override;
  int Init(int rows, int columns) override;
  int AddSheet(const char* name) override;
  int WriteString(int row, int column, const char* text) override;
  int WriteDate(int row, int column, int32_t seconds) override;
  int WriteTime(int row, int column, int32_t seconds) override;
  int WriteDouble(int row, int column, double value, short decimals) override;
  int WriteExp(int row, int column, double value, short decimals) override;
  void Discard() override;

 private:
  // Closes the open file (none: 0). A whole file waits for its name beside the output's others
  // (in single-file mode it takes the path at once); unless keep is false: the file is then
  // removed. 1 when the close (or the single file's rename) failed; nothing is left under the
  // temporary name then.
  int CloseFile(bool keep = true);
  // Gives the waiting files their names, one number for all, and logs them in the order of their
  // sheets; 1 when one of them could not take a name (its temporary is removed).
  int PublishWaiting();
  // Opens a temporary file for the output that is to become path.
  bool OpenTemporary(const std::string& path);
  static void RemoveTemporary(vt::OwnedTemporaryFile& temporary);
  int WriteDisplayText(int row, int column, int32_t seconds, bool date);

  std::string m_basePath;
  int m_rows = 0;
  int m_columns = 0;
  short m_handle = -1;
  short m_kind = 0;
  bool m_singleFile = false;
  // The name found for the open file when its sheet began, where the search for a free one
  // resumes when it is whole; empty when none or when the file is not to be logged.
  std::string m_path;
  // Where the open file is written until it is whole; held while it is written and until it has
  // its name, so that the program removes it after a kill and never before.
  std::unique_ptr<vt::OwnedTemporaryFile> m_temporary;
  std::string m_sheetPart;  // the open file's sheet, as its name carries it ("_<sheet>" or empty)
  long m_number = 0;        // the number of the name found for the open file (0: none)
  // A whole file of the output that waits for the others, to take one number with them.
  struct Waiting {
    std::unique_ptr<vt::OwnedTemporaryFile> temporary;
    std::string middle;  // its sheet part
    long number;         // of the name found free when its sheet began
  };
  std::vector<Waiting> m_waiting;
};
