/*
 * Builds the errors for cursor, field and query misuse in one place, so their numbers and wording
 * stay the same; the functions return the error and leave the throw to the caller.
 */
#include "vornet/recordset/recordset_errors.h"

namespace vornet {

XmlError NoCurrentRecordError() {
  return XmlError(kNoCurrentRecord,
                  u"Either BOF or EOF is True, or the current record has been deleted. "
                  u"Requested operation requires a current record.");
}

XmlError OperationNotAllowedError() {
  return XmlError(kOperationNotAllowed, u"Operation is not allowed in this context.");
}

XmlError ItemNotFoundError() {
  return XmlError(kItemNotFound,
                  u"Item cannot be found in the collection corresponding to the requested name "
                  u"or ordinal.");
}

XmlError NotAQueryError() {
  return XmlError(kNotAQuery,
                  u"The statement returns no result columns, so it gives no rows; only "
                  u"queries are run, and this one was not.",
                  ErrorCategory::kUsage);
}

// The UTF-8 message is converted here; BindSqliteParameters composes it from counts and parameter
// names, not from the values given.
XmlError ParameterError(std::string_view what) {
  return XmlError(kParameterError, FromUtf8(what), ErrorCategory::kUsage);
}

}  // namespace vornet
