// VTSingleFileConverter: converts one recorder data file into a workbook (".xls") or text files
// (".txt"). The formatter for the file's extension builds the main table; the table is divided so
// that every piece fits a sheet, the pieces are written as files and sheets, the alarm and mark
// lists are added to the first file, and the paths written are kept in the converted-file log.
//
// A formatter that streams gives the main table without its sample rows, which are built a window of
// rows at a time while the pieces are written (row by row for text; the columns of one sheet for a
// workbook), so that the memory a conversion takes does not grow with the file.
//
// Cancel may come from another thread while Convert runs: a cancelled conversion stops between
// cells and deletes every file it wrote. A failure of the writer to open, start a sheet, write a
// cell or finish a file fails the conversion (result 1) and deletes what it wrote; so do a read of
// the source that failed (the formatter's ReadFailed) and a file whose tables do not fit in the
// memory left. A file that holds nothing to write (no channel, no record) fails too: a conversion
// that ends without a file says so. A failure whose reason is the file (nothing to write, a list
// or decimals beyond what a workbook holds) names it (Failure).
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "export/ConversionWriter.h"
#include "export/ConvertFailure.h"
#include "export/CovnertedFileLogManager.h"
#include "export/DataTable.h"
#include "export/IFileConversionFormatter.h"
#include "store/CVTSyncObject.h"

namespace vt {

enum CONVERT_RESULT : int {
  CONVERT_DONE = 0,
  CONVERT_FAILED = 1,  // the source could not be read, the output could not be written, or nothing to write
  CONVERT_CANCELLED = 42,
};

}  // namespace vt

class VTSingleFileConverter : public CovnertedFileLogManager {
 public:
  using WriterFactory = std::function<std::unique_ptr<ConversionWriter>()>;
  using FormatterFactory = std::function<std::shared_ptr<IFileConversionFormatter>(const std::string& path)>;

  // formatFlag non-zero: text output; step 0 is taken as 1.
  VTSingleFileConverter(const std::string& destination, const std::string& source, int formatFlag, int step);
  ~VTSingleFileConverter() override;

  int Convert();
  void Cancel();
  // Why the last Convert failed (Other when it did not fail, or failed for no reason of the file).
  vt::ConvertFailure Failure() const { return failure_; }
  // The system's error of a FileSystem failure (0 otherwise).
  int SystemError() const { return systemError_; }

  const std::string& Destination() const { return destination_; }
  FILE_FORMAT_TYPE Format() const { return format_; }
  int Step() const { return step_; }

  // Replace the writer or the formatter (tests: call logs, refused writes, blocking builds).
  void SetWriterFactory(WriterFactory factory) { writerFactory_ = std::move(factory); }
  void SetFormatterFactory(FormatterFactory factory) { formatterFactory_ = std::move(factory); }

  // The output file name parts of a path: the file name without its extension; "" without a
  // folder separator.
  static std::string GetTitle(const std::string& path);
  // The sheet name of a piece: its first and last column captions for a workbook; empty for text.
  static std::string SheetName(FILE_FORMAT_TYPE format, const std::vector<std::string>& captions);

 private:
  void SetCurrentFormatter(std::shared_ptr<IFileConversionFormatter> formatter);
  void ClearCurrentFormatter();
  // Divides the main table and writes every file of it; the result of Convert. A streaming
  // formatter gave the frame only and hands out the sample rows a window at a time.
  int WriteFiles(const CaptionableDividableTable& table,
                 const std::shared_ptr<IFileConversionFormatter>& formatter, ConversionWriter& writer,
                 bool streams);
  // False when a cancel stopped the writing or the writer refused a cell.
  template <class Piece>
  bool WritePiece(ConversionWriter& writer, const Piece& piece);
  // Keeps the reason of a cell the writer refused, where it is the file's.
  void NoteRefusal(const MultiTypeDataEntry& entry);
  // Keeps a failed output call's system error (errno, 0 for none) as the reason, unless one is
  // known already.
  void NoteOutputError(int error);
  // A piece of a frame, its sample rows built window by window as the writing reaches them.
  bool WriteStreamedPiece(ConversionWriter& writer, const TablePiece& piece,
                          const std::shared_ptr<IFileConversionFormatter>& formatter);

  std::string source_;
  std::string destination_;
  FILE_FORMAT_TYPE format_;
  int step_;
  std::atomic<bool> cancel_{false};
  vt::ConvertFailure failure_ = vt::ConvertFailure::Other;
  int systemError_ = 0;
  std::shared_ptr<IFileConversionFormatter> current_;
  CVTMutex mutex_;
  WriterFactory writerFactory_;
  FormatterFactory formatterFactory_;
};
