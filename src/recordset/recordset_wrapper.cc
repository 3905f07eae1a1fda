/*
 * Takes shared ownership of the wrapped recordset and refuses a null one at construction.
 */
#include "vornet/recordset/recordset_wrapper.h"

#include <stdexcept>
#include <utility>

namespace vornet {

RecordsetWrapper::RecordsetWrapper(std::shared_ptr<RecordsetSource> target)
    : target_(std::move(target)) {
  // Tests target_, since the move has left target null.
  if (target_ == nullptr) throw std::invalid_argument("RecordsetWrapper: no recordset to wrap");
}

}  // namespace vornet
