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
    case ConvertFailure::Other:
      break;
  }
  return "";
}

ConvertFailure NumberCellRefusal(bool workbook, bool exponent, int decimals) {
  return workbook && !exponent && decimals > kWorkbookMostDecimals ? ConvertFailure::Decimals
                                                                   : ConvertFailure::Other;
}

}  // namespace vt
