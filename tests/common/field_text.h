// A field's text as an export writes it, read from a source's own fast path
// and checked against the standard conversion of its value, so that the two
// reads never disagree.
#ifndef VORNET_TESTS_COMMON_FIELD_TEXT_H_
#define VORNET_TESTS_COMMON_FIELD_TEXT_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "vornet/recordset/recordset_source.h"
#include "vornet/vornet.h"

namespace vornet::testing {

inline std::string FieldText(RecordsetSource& recordset, std::int32_t index) {
  TextBuffer buffer;
  recordset.AppendFieldText(index, buffer);
  const Text text(buffer.view());
  const Value value = recordset.FieldValue(index);
  EXPECT_EQ(value.IsNull() ? Text() : ToText(value), text);
  return ToUtf8(text);
}

}  // namespace vornet::testing

#endif  // VORNET_TESTS_COMMON_FIELD_TEXT_H_
