// An XML Schema 1.0 document that describes the document an export writes:
// the start element with its attributes, the row element, and one element per
// field in field order, each typed from its field's data type. A source may
// hold values that do not fit the declared type (SQLite keeps any value in any
// column), so a field's type is widened by what the export actually wrote into
// it: a union with the types of the values seen, xs:string once any text that
// fits no other type was seen. A decimal of more significant digits than XML
// Schema requires every validator to read (18) widens xs:decimal by the
// schema's own pattern type of decimal text, which every validator reads. A schema made from a
// complete record of an export accepts that export's document; one made without a record accepts
// every value that fits the declared types.
#ifndef VORNET_EXPORTER_XML_SCHEMA_H_
#define VORNET_EXPORTER_XML_SCHEMA_H_

#include <cstdint>
#include <limits>
#include <vector>

#include "vornet/exporter/charset_fallback.h"
#include "vornet/exporter/markup_charset.h"
#include "vornet/exporter/markup_settings.h"
#include "vornet/exporter/row_shape.h"
#include "vornet/recordset/recordset_source.h"
#include "vornet/runtime/text.h"
#include "vornet/runtime/xsd_conversion.h"
#include "vornet/vornet_export.h"

namespace vornet {

// What the elements of one field held over an export, value by value.
class ColumnRecord {
 public:
  void Add(const XsdContent& content) {
    switch (content.kind) {
      case XsdContent::Kind::kNull:
        saw_null_ = true;
        return;
      case XsdContent::Kind::kEmpty:
        saw_empty_ = true;
        return;
      case XsdContent::Kind::kValue:
        types_ |= 1u << static_cast<unsigned>(content.type);
        if (content.type == XsdType::kLong) {
          if (content.integer < least_) least_ = content.integer;
          if (content.integer > greatest_) greatest_ = content.integer;
        } else if (content.type == XsdType::kDecimal && content.integer > decimal_digits_) {
          decimal_digits_ = content.integer;
        }
        return;
    }
  }

  // Adds what other saw, as if its values had been added here: the record
  // of an export made in parts is the merge of the parts' records.
  void Merge(const ColumnRecord& other) {
    types_ |= other.types_;
    saw_null_ = saw_null_ || other.saw_null_;
    saw_empty_ = saw_empty_ || other.saw_empty_;
    saw_missing_ = saw_missing_ || other.saw_missing_;
    if (other.least_ < least_) least_ = other.least_;
    if (other.greatest_ > greatest_) greatest_ = other.greatest_;
    if (other.decimal_digits_ > decimal_digits_) decimal_digits_ = other.decimal_digits_;
  }

  // A record of the field that wrote no element: a value that could not be
  // read or turned into text, or that holds an object.
  void AddMissing() { saw_missing_ = true; }

  // Whether a value of the type, a Null, an Empty value, a missing element
  // was seen.
  bool Saw(XsdType type) const { return (types_ >> static_cast<unsigned>(type) & 1u) != 0; }
  bool SawNull() const { return saw_null_; }
  bool SawEmpty() const { return saw_empty_; }
  bool SawMissing() const { return saw_missing_; }
  // The range of the integers seen; only meaningful when Saw(kLong).
  std::int64_t LeastInteger() const { return least_; }
  std::int64_t GreatestInteger() const { return greatest_; }
  // The most significant digits of a decimal seen; 0 when none was.
  std::int64_t DecimalDigits() const { return decimal_digits_; }

 private:
  std::uint32_t types_ = 0;  // bit n: a value of XsdType n
  bool saw_null_ = false;
  bool saw_empty_ = false;
  bool saw_missing_ = false;
  std::int64_t least_ = std::numeric_limits<std::int64_t>::max();
  std::int64_t greatest_ = std::numeric_limits<std::int64_t>::min();
  std::int64_t decimal_digits_ = 0;
};

struct SchemaField {
  Text name;                   // as the recordset reports it
  std::int32_t data_type = 0;  // DataTypeEnum
  // What the export wrote, when it was recorded; without a record the field
  // admits its declared type, and empty content unless Nulls are left out.
  bool recorded = false;
  ColumnRecord record;
  // Embedded XML: any content, typed xs:anyType.
  bool xml = false;
};

// The export in the terms of AddRecordset and the markup mode: names as
// given, which the schema writes in the form the document does (the
// builder's blank rules, then the XML form for the document's charset).
struct SchemaShape {
  Text start_tag;  // the root element; must have an XML form
  std::vector<Text> attribute_names;
  Text row_tag;  // blank: the fields of every record stand in the root
  std::vector<SchemaField> fields;
  NullMarkup nulls = NullMarkup::kEmptyElement;
  MarkupCharset charset = MarkupCharset::kUnicode;
  // The rows in a shape (row_shape.h), which then takes the place of
  // row_tag; its elements are named in charset's XML form already.
  const RowPlan* rows = nullptr;
  // The namespace of the elements, made the schema's target; "" for none.
  Text target_namespace;
  // A charset whose fallback forms the names took (charset_fallback.h), for
  // a document encoded beyond the code pages; none for charset alone.
  CharacterSet* name_charset = nullptr;
};

// The fields of a recordset as a schema describes them: names and data types
// as the recordset reports them, each with the record of an export when
// records holds one for its position (clsVornet::ColumnRecords()).
VORNET_API std::vector<SchemaField> SchemaFieldsOf(RecordsetSource& recordset,
                                                   const std::vector<ColumnRecord>& records);

// The schema text, beginning with its XML declaration (UTF-8), lines ended by
// CR LF. Raises the markup mode's NameWithoutXmlFormError for a blank start
// tag (rows without a root element are no document), an empty field or
// attribute name; ShapeError for a shape whose one element holds two
// elements of one name, which a schema cannot tell apart.
VORNET_API Text XmlSchemaText(const SchemaShape& shape);

}  // namespace vornet

#endif  // VORNET_EXPORTER_XML_SCHEMA_H_
