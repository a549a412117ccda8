// CExcel97Imp: the spreadsheet output, one workbook per Open through the workbook writer.
//
// Each AddSheet starts a sheet, and cells pass on with their 0-based positions made 1-based.
// Dates and times become date-and-time cells of the display zone that show either the date or
// the time.
//
// The workbook never replaces a file. It is written to a hidden temporary beside the first free
// name derived from the requested path, and only once the writer reports it whole is it synced
// and renamed, without replacing, to the first name from there on that is still free at that
// moment: a second conversion of a file of the same title into the same folder may have taken
// the name meanwhile, and both workbooks stay. The name taken is the one logged. Close reports a
// workbook that did not reach its file (a write error discarded it, the folder cannot take it, it
// had no sheet) as a failure; Discard, and any failure, removes only the temporary. A workbook
// killed before it took its name leaves temporaries (OwnedTemporaryFile.h) that the next workbook
// opened in that folder removes, and so does the next start.
#pragma once
#include <string>

#include "formshift/IFileConverterImp.h"
#include "platform/base/HeldFolder.h"
#include "platform/base/OwnedTemporaryFile.h"
#include "sheetwright/Sheetwright.h"

class CExcel97Imp : public IFileConverterImp {
 public:
  CExcel97Imp() = default;
  ~CExcel97Imp() override;
  CExcel97Imp(const CExcel97Imp&) = delete;
  CExcel97Imp& operator=(const CExcel97Imp&) = delete;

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
  int WriteDateTime(int row, int column, int32_t seconds, int format);
  // Closes the workbook into its temporary; true when the writer reports it written whole.
  bool CloseWorkbook();
  // The path under which the writer is given the companion of the temporary: one it takes
  // whenever it would take the output's own path.
  std::string WriterPath();
  // Removes the temporary (when it still stands) and forgets it.
  void RemoveTemporary();

  ExcelWorkbook* m_workbook = nullptr;
  int m_sheet = -1;
  bool m_singleFile = false;
  // The free name found at Open, where the search for a free one resumes when the workbook is
  // whole; empty when none.
  std::string m_path;
  std::string m_stem, m_extension;  // of the requested path, from which every free name is made
  // Held while the workbook is written, so that the program removes what a kill left and never
  // what is being written; the workbook stands in its companion until it takes its name.
  vt::OwnedTemporaryFile m_temporary;
  // The folder of the temporary, held while the writer reaches the companion through it.
  vt::HeldFolder m_folder;
};
