// vt::ConvertFailure: why a conversion failed where the reason is the converted data itself and
// no fault of the disk (nothing to write, a list or decimals beyond what a workbook holds), and
// the one text that names each reason. Every road that converts (a file conversion, the trend
// conversion of a graph window, the conversion after an import, vtconvert) tells the user the
// same words beside its failure, so that a refused file is never just "Error".
#pragma once

namespace vt {

enum class ConvertFailure {
  Other,     // a read or a write failed, or no reason of the data is known
  NoData,    // the file holds no channel or no record, or the range nothing: nothing to write
  ListRows,  // an alarm or mark list longer than a workbook sheet holds
  Decimals,  // a channel with more decimals than a workbook cell shows
};

// A workbook cell shows at most this many decimals; the writer refuses a number asking for more.
inline constexpr int kWorkbookMostDecimals = 10;

// The line that names the reason; empty for Other.
const char* ConvertFailureText(ConvertFailure failure);

// Why the writer refused a number cell written with these decimals (exponent: in the exponent
// form, whose decimals the writer takes only up to 4 and which the conversions never ask more
// of): Decimals for a workbook's fixed-point cell with more decimals than it shows, else Other.
ConvertFailure NumberCellRefusal(bool workbook, bool exponent, int decimals);

}  // namespace vt
