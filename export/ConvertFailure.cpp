// The reasons of a failed conversion and their texts (see ConvertFailure.h).
#include "export/ConvertFailure.h"

#include "export/ConversionTexts.h"

namespace vt {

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
      break;
  }
  return "";
}

ConvertFailure NumberCellRefusal(bool workbook, bool exponent, int decimals) {
  return workbook && !exponent && decimals > kWorkbookMostDecimals ? ConvertFailure::Decimals
                                                                   : ConvertFailure::Other;
}

ConvertFailure DateCellRefusal(bool workbook, int64_t seconds) {
  constexpr int64_t kDayAfter1904Began = -2082844800 + 86400;  // 1904-01-02 00:00:00 UTC
  return workbook && seconds < kDayAfter1904Began ? ConvertFailure::EarlyTime : ConvertFailure::Other;
}

}  // namespace vt
