// RecordsetWrapper passes every call on to another RecordsetSource, so that a
// subclass changes the operations it cares about and leaves the rest to the
// wrapped source: FaultInjectingRecordset fails chosen calls, a test double
// records them. The wrapper shares the wrapped source and never closes it.
#ifndef VORNET_RECORDSET_RECORDSET_WRAPPER_H_
#define VORNET_RECORDSET_RECORDSET_WRAPPER_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "vornet/recordset/recordset_source.h"
#include "vornet/recordset/value.h"
#include "vornet/runtime/text.h"
#include "vornet/runtime/text_buffer.h"
#include "vornet/vornet_export.h"

namespace vornet {

class VORNET_API RecordsetWrapper : public RecordsetSource {
 public:
  // target must not be null.
  explicit RecordsetWrapper(std::shared_ptr<RecordsetSource> target);

  // The wrapped source.
  RecordsetSource& target() const { return *target_; }

  std::optional<Value> DefaultValue() const override { return target_->DefaultValue(); }
  std::int32_t State() override { return target_->State(); }
  void Open() override { target_->Open(); }
  bool Eof() override { return target_->Eof(); }
  bool Bof() override { return target_->Bof(); }
  void MoveFirst() override { target_->MoveFirst(); }
  void MoveNext() override { target_->MoveNext(); }
  std::int32_t FieldCount() override { return target_->FieldCount(); }
  std::int32_t FieldIndex(std::u16string_view name) override { return target_->FieldIndex(name); }
  Text FieldName(std::int32_t index) override { return target_->FieldName(index); }
  std::int32_t FieldType(std::int32_t index) override { return target_->FieldType(index); }
  Value FieldValue(std::int32_t index) override { return target_->FieldValue(index); }
  bool FieldHoldsObject(std::int32_t index) override { return target_->FieldHoldsObject(index); }
  void AppendFieldText(std::int32_t index, TextBuffer& out) override {
    target_->AppendFieldText(index, out);
  }
  XsdContent AppendFieldXsdText(std::int32_t index, std::int32_t field_type,
                                TextBuffer& out) override {
    return target_->AppendFieldXsdText(index, field_type, out);
  }
  void AppendFieldName(std::int32_t index, TextBuffer& out) override {
    target_->AppendFieldName(index, out);
  }
  bool FieldHoldsXml(std::int32_t index) override { return target_->FieldHoldsXml(index); }
  void Cancel() noexcept override { target_->Cancel(); }
  bool ConnectedAsSuperuser() override { return target_->ConnectedAsSuperuser(); }

 private:
  std::shared_ptr<RecordsetSource> target_;
};

}  // namespace vornet

#endif  // VORNET_RECORDSET_RECORDSET_WRAPPER_H_
