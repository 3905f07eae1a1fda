// The errors that a recordset raises for misuse of its cursor or fields,
// numbered as recordset libraries usually number them. Every source uses
// these for the same faults, so a client sees one error per fault.
#ifndef VORNET_RECORDSET_RECORDSET_ERRORS_H_
#define VORNET_RECORDSET_RECORDSET_ERRORS_H_

#include <cstdint>

#include "runtime/xml_error.h"

namespace vornet {

enum RecordsetErrorNumber : std::int32_t {
  kNoCurrentRecord = 3021,
  kOperationNotAllowed = 3219,
  kItemNotFound = 3265,
};

// 3021: the cursor stands at EOF or BOF where a record is needed.
XmlError NoCurrentRecordError();
// 3219: for example MoveFirst on a cursor that only moves forward.
XmlError OperationNotAllowedError();
// 3265: no field has that name or position.
XmlError ItemNotFoundError();

}  // namespace vornet

#endif  // VORNET_RECORDSET_RECORDSET_ERRORS_H_
