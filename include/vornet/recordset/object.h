// Object is the base of anything that a client passes as an object reference:
// recordsets, and values that hold objects.
#ifndef VORNET_RECORDSET_OBJECT_H_
#define VORNET_RECORDSET_OBJECT_H_

#include <optional>

#include "vornet/recordset/value.h"
#include "vornet/vornet_export.h"

namespace vornet {

class VORNET_API Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  // The object's default value, which the text conversion uses; none unless
  // the object has one.
  virtual std::optional<Value> DefaultValue() const { return std::nullopt; }
};

}  // namespace vornet

#endif  // VORNET_RECORDSET_OBJECT_H_
