// The reasons of a failed conversion and their texts (see ConvertFailure.h).
#include "export/ConvertFailure.h"

#include <cstring>

#include "export/ConversionTexts.h"

namespace vt {

// Other and FileSystem give no fixed text: a FileSystem reason takes the system's text in
// ConvertFailureReason.
const char* ConvertFailureText(ConvertFailure failure) {
  switch (failure) {
    case ConvertFailure::NoData:
      return vtexport::text::kNoDataToConvert;
    case ConvertFailure::ListRows:
      return vtexport::text::kListBeyondSheet;
    case ConvertFailure::Decimals:
      return vtexport::text::kDecimalsBeyondCell;
    case ConvertFailure::EarlyTime:
      return vtexport::text::kTimeBeforeWorkbookDates;
    case ConvertFailure::Other:
    case ConvertFailure::FileSystem:
      break;
  }
  // A value outside the enumerators also ends here and gets "".
  return "";
}

std::string ConvertFailureReason(ConvertFailure failure, int systemError) {
  // A FileSystem failure with error 0 gives "" rather than strerror's text for 0.
  if (failure == ConvertFailure::FileSystem) return systemError != 0 ? std::strerror(systemError) : "";
  return ConvertFailureText(failure);
}

// An error of 0 means the failed call left no system error, so no reason is known.
ConvertFailure OutputCallFailure(int error) {
  return error != 0 ? ConvertFailure::FileSystem : ConvertFailure::Other;
}

ConvertFailure NumberCellRefusal(bool workbook, bool exponent, int decimals) {
  // With a workbook in fixed-point form, 11 decimals gives Decimals and 10 gives Other; the
  // exponent form and other outputs always give Other.
  return workbook && !exponent && decimals > kWorkbookMostDecimals ? ConvertFailure::Decimals
                                                                   : ConvertFailure::Other;
}

ConvertFailure DateCellRefusal(bool workbook, int64_t seconds) {
  constexpr int64_t kDayAfter1904Began = -2082844800 + 86400;  // 1904-01-02 00:00:00 UTC
  // A workbook time of exactly -2082844800 lies below the threshold, so it gives EarlyTime; any
  // time in a non-workbook output gives Other.
  return workbook && seconds < kDayAfter1904Began ? ConvertFailure::EarlyTime : ConvertFailure::Other;
}

}  // namespace vt
