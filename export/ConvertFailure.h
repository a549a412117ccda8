// vt::ConvertFailure: why a conversion failed where the reason is the converted data itself and
// no fault of the disk (nothing to write, a list or decimals beyond what a workbook holds), and
// the one text that names each reason. Every road that converts (a file conversion, the trend
// conversion of a graph window, the conversion after an import, vtconvert) tells the user the
// same words beside its failure, so that a refused file is never just "Error". A file that could
// not be made, written or named for a reason of the file system is told with the system's text of
// its error ("No space left on device").
#pragma once
#include <cstdint>
#include <string>

namespace vt {

enum class ConvertFailure {
  Other,       // a read or a write failed, or no reason of the data is known
  NoData,      // the file holds no channel or no record, or the range nothing: nothing to write
  ListRows,    // an alarm or mark list longer than a workbook sheet holds
  Decimals,    // a channel with more decimals than a workbook cell shows
  EarlyTime,   // a time before the first date a workbook cell holds (1904)
  FileSystem,  // an output could not be made, written or named: the system's error says why
};

// A workbook cell shows at most this many decimals; the writer refuses a number asking for more.
inline constexpr int kWorkbookMostDecimals = 10;

// The line that names the reason; empty for Other.
const char* ConvertFailureText(ConvertFailure failure);
// The line that names the reason of a failure, with the system's error of a FileSystem one (its
// text, as strerror gives it); empty when none is known.
std::string ConvertFailureReason(ConvertFailure failure, int systemError);
// The failure a failed output call leaves (errno, cleared before the call): FileSystem with that
// error when the call met one, else Other.
ConvertFailure OutputCallFailure(int error);

// Why the writer refused a number cell written with these decimals (exponent: in the exponent
// form, whose decimals the writer takes only up to 4 and which the conversions never ask more
// of): Decimals for a workbook's fixed-point cell with more decimals than it shows, else Other.
ConvertFailure NumberCellRefusal(bool workbook, bool exponent, int decimals);

// Why the writer refused a date or time cell of this time (seconds since 1970, UTC): EarlyTime for
// a workbook's cell of a time before 1904 in some zone (the day after 1904 began in UTC, so that
// the display zone's shift is covered), else Other.
ConvertFailure DateCellRefusal(bool workbook, int64_t seconds);

}  // namespace vt
