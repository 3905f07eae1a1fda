// CursorSource is the base of every source that reads rows through a cursor:
// it owns the cursor's state rules and the checks of cursor and field misuse,
// the lookup by name and the three reads of a value, so that a source says
// only what it has. A source implements Start (open, describe its columns
// with SetColumns, stand on the first row), Next, and Decode, which hands the
// current row's value at a position to a visitor in one call; Rewind and
// the rest where they apply.
//
// The rules, the same for every source: while closed, every cursor and field
// operation raises OperationNotAllowedError (3219), and so does Open while
// open; a position outside the fields raises ItemNotFoundError (3265), and
// so does a name that no field has; a value read off a row, and MoveNext
// past the last one, raise NoCurrentRecordError (3021). A failing Start
// leaves the source closed, a failing Next or Rewind at EOF.
#ifndef VORNET_RECORDSET_CURSOR_SOURCE_H_
#define VORNET_RECORDSET_CURSOR_SOURCE_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "vornet/recordset/field_names.h"
#include "vornet/recordset/recordset_source.h"
#include "vornet/recordset/value_visitor.h"
#include "vornet/runtime/text.h"
#include "vornet/runtime/text_buffer.h"
#include "vornet/vornet_export.h"

namespace vornet {

class VORNET_API CursorSource : public RecordsetSource {
 public:
  // Where the cursor stands.
  enum class Row : std::uint8_t {
    kBeforeFirst,  // BOF
    kOn,           // on a row
    kPastLast,     // EOF
    kNone,         // there are no rows: BOF and EOF
  };

  // 1 while open, else 0.
  std::int32_t State() override;
  // Start, or OperationNotAllowedError when open already.
  void Open() override;

  bool Eof() override;
  bool Bof() override;
  // Rewind, unless the cursor stands where the rows last started.
  void MoveFirst() override;
  void MoveNext() override;
  std::int32_t FieldCount() override;
  // The first field whose name matches without regard to ASCII case.
  std::int32_t FieldIndex(std::u16string_view name) override;
  Text FieldName(std::int32_t index) override;
  std::int32_t FieldType(std::int32_t index) override;
  Value FieldValue(std::int32_t index) override;
  // HoldsObject's answer: a source says through it what it holds.
  bool FieldHoldsObject(std::int32_t index) final;
  void AppendFieldText(std::int32_t index, TextBuffer& out) override;
  XsdContent AppendFieldXsdText(std::int32_t index, std::int32_t field_type,
                                TextBuffer& out) override;
  void AppendFieldName(std::int32_t index, TextBuffer& out) override;
  bool FieldHoldsXml(std::int32_t index) override;

  // Hands the current row's value at a position to visitor in the one call
  // that the three reads decode it with, raising what FieldValue raises
  // there: for a reader that keeps the decoded value and writes its text
  // later, on another thread, through the same visitors (an export with
  // formatter threads reads a cursor source's values this way, so the
  // three reads of a source on this base must be the base's own).
  void DecodeField(std::int32_t index, ValueVisitor& visitor) {
    RequireValue(index);
    Decode(index, visitor);
  }
  // DecodeField of each position in turn, in one virtual call for the row:
  // raises at the first position that fails, after the calls for those
  // before it.
  virtual void DecodeFields(std::span<const std::int32_t> indexes, ValueVisitor& visitor);
  // Whether FieldHoldsObject may answer true; while false it answers false
  // on every row, and need not be asked.
  bool may_hold_objects() const { return may_hold_objects_; }
  // Whether the text reads copy text that the source wrote ahead
  // (AppendPrewritten), which decoding the value again would only repeat.
  bool prewrites_text() const { return prewrites_; }
  // The text reads' first step alone: appends the text of the current row's
  // value at a position that the source wrote ahead, in the classic form or
  // (xsd) in the xsd form of the column's own type, with its content; false
  // when the source left the value to be decoded. Raises what FieldValue
  // raises there.
  bool AppendFieldPrewritten(std::int32_t index, bool xsd, TextBuffer& out,
                             XsdContent& content) {
    RequireValue(index);
    return prewrites_ && AppendPrewritten(index, xsd, out, content);
  }

 protected:
  CursorSource() = default;

  // Opens the source, calls SetColumns and moves to the first row; returns
  // where the cursor stands (kOn, or kPastLast or kNone without rows). On a
  // raise the base closes, and the source must have let go of what it
  // opened.
  virtual Row Start() = 0;
  // One row on from a row (or from before the first).
  virtual Row Next() = 0;
  // Back to the first row (running the statement again, say); nullopt,
  // without moving, for a cursor that only moves forward, which MoveFirst
  // then refuses with OperationNotAllowedError. Nullopt by default.
  virtual std::optional<Row> Rewind();
  // Hands the value at a position of the current row to the visitor, in one
  // call of it; the base has checked the position and the row.
  virtual void Decode(std::int32_t index, ValueVisitor& visitor) = 0;
  // Whether the value at a checked position holds an object reference;
  // asked only after MayHoldObjects(true), as only a source that stores
  // Values can hold one.
  virtual bool HoldsObject(std::int32_t index);
  // Whether the column at a checked position is typed XML by the engine.
  virtual bool ColumnHoldsXml(std::int32_t index);
  // Text of the value at a checked position of the current row that the
  // source has written already in the classic form (xsd false) or in the
  // xsd form of the column's own type (xsd true, content set), appended to
  // out; false to decode it. Asked only after PrewritesText(true).
  virtual bool AppendPrewritten(std::int32_t index, bool xsd, TextBuffer& out, XsdContent& content);

  // The names and data types of the fields, in field order, for the run
  // that starts.
  void SetColumns(std::vector<Text> names, std::vector<std::int32_t> types);
  // Closes the cursor and forgets the columns: for a source that closes
  // itself (a connection lost for good); Start's raise does it too.
  void CloseCursor();
  // For a source whose open state and position a client sets by hand.
  void SetOpen(bool open) {
    open_ = open;
    Relimit();
  }
  void SetRow(Row row) {
    Stand(row);
    at_start_ = false;
  }
  void PrewritesText(bool prewrites) { prewrites_ = prewrites; }
  void MayHoldObjects(bool may) { may_hold_objects_ = may; }

 protected:
  // The three reads of a value, each through decode(index, visitor): Decode
  // itself, or the decode of a DecodingCursorSource over the visitor's own
  // type. The text reads ask AppendPrewritten first only where
  // kMayPrewrite. Defined in cursor_reads.h.
  template <typename Decoder>
  Value ReadValue(std::int32_t index, Decoder decode);
  template <bool kMayPrewrite, typename Decoder>
  void ReadText(std::int32_t index, TextBuffer& out, Decoder decode);
  template <bool kMayPrewrite, typename Decoder>
  XsdContent ReadXsdText(std::int32_t index, std::int32_t field_type, TextBuffer& out,
                         Decoder decode);
  // DecodeFields over decode(index), which hands that value to the visitor.
  template <typename Decoder>
  void DecodeEach(std::span<const std::int32_t> indexes, Decoder decode) {
    for (const std::int32_t index : indexes) {
      RequireValue(index);
      decode(index);
    }
  }

 private:
  void RequireOpen() const {
    if (!open_) [[unlikely]]
      RaiseOperationNotAllowed();
  }
  // One comparison each on the hot path; a miss goes to the raise that the
  // rules give, which tells closed, a position outside and no row apart.
  void RequireField(std::int32_t index) const {
    // A negative index becomes a large unsigned one, so one test covers both ends.
    if (static_cast<std::uint32_t>(index) >= field_limit_) [[unlikely]]
      RaiseFieldMisuse();
  }
  void RequireValue(std::int32_t index) const {
    if (static_cast<std::uint32_t>(index) >= value_limit_) [[unlikely]]
      RaiseValueMisuse(index);
  }
  [[noreturn]] void RaiseFieldMisuse() const;
  [[noreturn]] void RaiseValueMisuse(std::int32_t index) const;
  // Sets where the cursor stands, and value_limit_ with it.
  void Stand(Row row) {
    row_ = row;
    value_limit_ = row == Row::kOn ? field_limit_ : 0;
  }
  // Sets both limits from the open state, the fields and the row.
  void Relimit() {
    field_limit_ = open_ ? static_cast<std::uint32_t>(names_.size()) : 0;
    Stand(row_);
  }
  static Row AtStart(Row row);
  [[noreturn]] static void RaiseOperationNotAllowed();
  [[noreturn]] static void RaiseItemNotFound();
  [[noreturn]] static void RaiseNoCurrentRecord();

  bool open_ = false;
  Row row_ = Row::kNone;
  // Whether the cursor stands where the rows last started, so that
  // MoveFirst has nothing to do.
  bool at_start_ = false;
  // Whether to ask AppendPrewritten and HoldsObject at all: most sources
  // need neither, and the reads of every field spare the calls.
  bool prewrites_ = false;
  bool may_hold_objects_ = false;
  FieldNames names_;
  std::vector<std::int32_t> types_;  // one per field, in field order
  // The field count while open, else 0: a position below it is a field.
  std::uint32_t field_limit_ = 0;
  // field_limit_ while on a row, else 0: a position below it has a value.
  std::uint32_t value_limit_ = 0;
};

// A cursor source whose decode is a template over the visitor,
// Source::DecodeWith(index, visitor), so that its three reads of a value
// call the visitor without a virtual call per value. Every value comes
// through DecodeWith: such a source writes no text ahead (PrewritesText),
// and its reads do not ask. The member functions are instantiated for each
// such source where it is defined (cursor_reads.h).
template <typename Source>
class VORNET_API DecodingCursorSource : public CursorSource {
 public:
  Value FieldValue(std::int32_t index) override;
  void AppendFieldText(std::int32_t index, TextBuffer& out) override;
  XsdContent AppendFieldXsdText(std::int32_t index, std::int32_t field_type,
                                TextBuffer& out) override;
  void DecodeFields(std::span<const std::int32_t> indexes, ValueVisitor& visitor) final;

 protected:
  DecodingCursorSource() = default;
  void Decode(std::int32_t index, ValueVisitor& visitor) final;
  void PrewritesText(bool) = delete;
};

}  // namespace vornet

#endif  // VORNET_RECORDSET_CURSOR_SOURCE_H_
