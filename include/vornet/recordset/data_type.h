// The standard data type numbers that a recordset field reports as its Type.
#ifndef VORNET_RECORDSET_DATA_TYPE_H_
#define VORNET_RECORDSET_DATA_TYPE_H_

#include <cstdint>

namespace vornet {

// Names the ADO type codes with explicit values, unscoped over std::int32_t so that they compare
// directly with the plain integers a field reports. The numbers are sparse (nothing at 1 or 15,
// then jumps to 64, 128 and 200), so they cannot index a dense table.
enum DataTypeEnum : std::int32_t {
  adEmpty = 0,
  adSmallInt = 2,
  adInteger = 3,
  adSingle = 4,
  adDouble = 5,
  adCurrency = 6,
  adDate = 7,
  adBSTR = 8,
  adIDispatch = 9,
  adError = 10,
  adBoolean = 11,
  adVariant = 12,
  adIUnknown = 13,
  adDecimal = 14,
  adTinyInt = 16,
  adUnsignedTinyInt = 17,
  adUnsignedSmallInt = 18,
  adUnsignedInt = 19,
  adBigInt = 20,
  adUnsignedBigInt = 21,
  adFileTime = 64,
  adGUID = 72,
  adBinary = 128,
  adChar = 129,
  adWChar = 130,
  adNumeric = 131,
  adUserDefined = 132,
  // A test for adDate (7) alone misses columns reported as 133, 134 or 135.
  adDBDate = 133,
  adDBTime = 134,
  adDBTimeStamp = 135,
  adChapter = 136,
  adPropVariant = 138,
  adVarNumeric = 139,
  adVarChar = 200,
  adLongVarChar = 201,
  adVarWChar = 202,
  adLongVarWChar = 203,
  adVarBinary = 204,
  adLongVarBinary = 205,
};

}  // namespace vornet

#endif  // VORNET_RECORDSET_DATA_TYPE_H_
