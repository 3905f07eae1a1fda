// The errors that a recordset raises for misuse of its cursor or fields,
// numbered as recordset libraries usually number them. Every source uses
// these for the same faults, so a client sees one error per fault.
#ifndef VORNET_RECORDSET_RECORDSET_ERRORS_H_
#define VORNET_RECORDSET_RECORDSET_ERRORS_H_

#include <cstdint>
#include <string_view>

#include "vornet/runtime/xml_error.h"
#include "vornet/vornet_export.h"

namespace vornet {

enum RecordsetErrorNumber : std::int32_t {
  kNoCurrentRecord = 3021,
  kOperationNotAllowed = 3219,
  kNotAQuery = 3251,
  kItemNotFound = 3265,
  kParameterError = 3708,
};

// 3021: the cursor stands at EOF or BOF where a record is needed.
VORNET_API XmlError NoCurrentRecordError();
// 3219: for example MoveFirst on a cursor that only moves forward.
VORNET_API XmlError OperationNotAllowedError();
// 3265: no field has that name or position.
VORNET_API XmlError ItemNotFoundError();
// 3251, category usage: the statement has no result columns, so it cannot
// give rows (DDL, SET, COPY, CALL, ...); raised before it runs.
VORNET_API XmlError NotAQueryError();
// 3708, category usage: the parameters given do not fit the statement;
// the description says how (the counts, or the name it lacks).
VORNET_API XmlError ParameterError(std::string_view what);

}  // namespace vornet

#endif  // VORNET_RECORDSET_RECORDSET_ERRORS_H_
