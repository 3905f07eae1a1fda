/*
 * Builds the errors for a misused cursor or field by pairing each number from the header with a
 * fixed description; the functions return the XmlError and leave the throw to the caller.
 */
#include "recordset/recordset_errors.h"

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

}  // namespace vornet
