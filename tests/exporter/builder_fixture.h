// Shared helpers for the builder's tests: the body of a document and small
// in-memory recordsets.
#ifndef VORNET_TESTS_EXPORTER_BUILDER_FIXTURE_H_
#define VORNET_TESTS_EXPORTER_BUILDER_FIXTURE_H_

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "vornet/vornet.h"

namespace vornet::testing {

// The document without its declaration line.
inline Text Body(const clsVornet& builder) {
  return builder.XML().substr(clsVornet::DeclarationLine().size());
}

struct FieldSpec {
  Text name;
  std::int32_t type;
};

inline std::shared_ptr<MemoryRecordset> MakeRecordset(std::initializer_list<FieldSpec> fields,
                                                      std::vector<std::vector<Value>> rows) {
  auto recordset = std::make_shared<MemoryRecordset>();
  for (const FieldSpec& field : fields) recordset->AppendField(field.name, field.type);
  for (auto& row : rows) recordset->AddRow(std::move(row));
  return recordset;
}

// Three records of an integer id and a text name.
inline std::shared_ptr<MemoryRecordset> ThreePeople() {
  return MakeRecordset({{u"id", adInteger}, {u"name", adVarWChar}},
                       {{Value::FromInteger(1), Value::FromText(u"Ann")},
                        {Value::FromInteger(2), Value::FromText(u"Bo")},
                        {Value::FromInteger(3), Value::FromText(u"Cy")}});
}

// A recordset that fails chosen calls of the one it wraps.
using Op = FaultInjectingRecordset::Operation;
inline std::shared_ptr<FaultInjectingRecordset> WithFaults(
    std::shared_ptr<RecordsetSource> recordset) {
  return std::make_shared<FaultInjectingRecordset>(std::move(recordset));
}

// An object that is not a recordset, with or without a default value.
class PlainObject : public Object {
 public:
  PlainObject() = default;
  explicit PlainObject(Value default_value) : default_value_(std::move(default_value)) {}
  std::optional<Value> DefaultValue() const override { return default_value_; }

 private:
  std::optional<Value> default_value_;
};

}  // namespace vornet::testing

#endif  // VORNET_TESTS_EXPORTER_BUILDER_FIXTURE_H_
