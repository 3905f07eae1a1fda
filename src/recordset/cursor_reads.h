// The three reads of a value that CursorSource writes once, over any decode,
// and the members of DecodingCursorSource, which a source that uses it
// instantiates in its own file: template class DecodingCursorSource<Source>;
#ifndef VORNET_RECORDSET_CURSOR_READS_H_
#define VORNET_RECORDSET_CURSOR_READS_H_

#include <cstddef>
#include <cstdint>

#include "vornet/recordset/cursor_source.h"
#include "recordset/value_sinks.h"

namespace vornet {

// Hands decode a ValueBuilder as the sink to push the field's value into, then takes the finished
// Value out of it. RequireValue comes first because decode implementations index the row without a
// check of their own.
template <typename Decoder>
Value CursorSource::ReadValue(std::int32_t index, Decoder decode) {
  RequireValue(index);
  ValueBuilder value;
  decode(index, value);
  return value.Take();
}

// kMayPrewrite settles at compile time whether AppendPrewritten is tried: the CursorSource methods
// pass true, those of DecodingCursorSource false.
template <bool kMayPrewrite, typename Decoder>
void CursorSource::ReadText(std::int32_t index, TextBuffer& out, Decoder decode) {
  RequireValue(index);
  if (kMayPrewrite && prewrites_) [[unlikely]] {
    XsdContent unused;
    // On false the decode below writes to the same buffer, so an AppendPrewritten that declines
    // must have appended nothing, or its text would stay ahead of the value's.
    if (AppendPrewritten(index, false, out, unused)) return;
  }
  ClassicTextWriter text(out);
  decode(index, text);
}

template <bool kMayPrewrite, typename Decoder>
XsdContent CursorSource::ReadXsdText(std::int32_t index, std::int32_t field_type, TextBuffer& out,
                                     Decoder decode) {
  RequireValue(index);
  XsdContent content;
  // AppendPrewritten is not told field_type, so its text serves only a caller who asks for the
  // column's own type; another type goes through XsdTextWriter.
  if (kMayPrewrite && prewrites_ && field_type == types_[static_cast<std::size_t>(index)] &&
      AppendPrewritten(index, true, out, content)) {
    return content;
  }
  XsdTextWriter text(field_type, out);
  decode(index, text);
  return text.content();
}

// The cast to Source binds DecodeWith at compile time to the concrete sink. Source must derive
// from this template and its DecodeWith must accept ValueBuilder, ClassicTextWriter, XsdTextWriter
// and ValueVisitor, as one member template can.
template <typename Source>
Value DecodingCursorSource<Source>::FieldValue(std::int32_t index) {
  return ReadValue(index, [this](std::int32_t at, ValueBuilder& visitor) {
    static_cast<Source*>(this)->DecodeWith(at, visitor);
  });
}

template <typename Source>
void DecodingCursorSource<Source>::AppendFieldText(std::int32_t index, TextBuffer& out) {
  ReadText<false>(index, out, [this](std::int32_t at, ClassicTextWriter& visitor) {
    static_cast<Source*>(this)->DecodeWith(at, visitor);
  });
}

template <typename Source>
XsdContent DecodingCursorSource<Source>::AppendFieldXsdText(std::int32_t index,
                                                            std::int32_t field_type,
                                                            TextBuffer& out) {
  return ReadXsdText<false>(index, field_type, out,
                            [this](std::int32_t at, XsdTextWriter& visitor) {
                              static_cast<Source*>(this)->DecodeWith(at, visitor);
                            });
}

// Checks neither index nor row; the caller must have done so.
template <typename Source>
void DecodingCursorSource<Source>::Decode(std::int32_t index, ValueVisitor& visitor) {
  static_cast<Source*>(this)->DecodeWith(index, visitor);
}

template <typename Source>
void DecodingCursorSource<Source>::DecodeFields(std::span<const std::int32_t> indexes,
                                                ValueVisitor& visitor) {
  DecodeEach(indexes, [this, &visitor](std::int32_t at) {
    static_cast<Source*>(this)->DecodeWith(at, visitor);
  });
}

}  // namespace vornet

#endif  // VORNET_RECORDSET_CURSOR_READS_H_
