// The sidecar of a fragment: a small text file beside it that says what
// assemble needs to put fragments together into the document their export
// would have written: the options that shape the document, the split the
// fragment is a part of, its columns and what each held (for the schema),
// its rows, its size and its replaced characters. One "key=value" per line,
// UTF-8, backslash, CR, LF and other control characters escaped (\\, \r,
// \n, \xHH).
#ifndef VORNET_EXPORT_FRAGMENT_SIDECAR_H_
#define VORNET_EXPORT_FRAGMENT_SIDECAR_H_

#include <cstdint>
#include <string>
#include <vector>

#include "vornet/export/export.h"
#include "export/part_merge.h"
#include "vornet/exporter/xml_schema.h"

namespace vornet {

struct FragmentSidecar {
  // The document's shape and form: start_tag, row_tag, cdata, attributes,
  // markup, values, code_page, the rows' shape, the namespaces, the embedded
  // XML columns, the layout and the charset; the other members stay at
  // their defaults.
  ExportOptions shape;
  // The split: a digest of the source, the query and the split's options,
  // equal for the parts of one split; and which part this is.
  std::string split;
  std::int32_t part = 1;
  std::int32_t partitions = 1;
  std::vector<SchemaField> fields;  // names and types; records in outcome
  std::vector<bool> xml_fields;     // the fields of embedded XML, by position
  PartOutcome outcome;
};

// The sidecar's text.
std::string SidecarText(const FragmentSidecar& sidecar);

// Reads the sidecar at path. Raises UsageError naming the file for one that
// is missing, cannot be read or is not a sidecar.
FragmentSidecar ReadSidecar(const std::string& path);

// The name of the first shaping option in which a and b differ ("start
// tag", "attributes", ...), or "" when none does; and "" when their columns
// have the same names and types, else "columns".
std::string ShapeDifference(const FragmentSidecar& a, const FragmentSidecar& b);

// The digest that FragmentSidecar::split holds: 16 hex digits of a 64-bit
// FNV-1a over the texts, each ended by a NUL.
std::string SplitDigest(const std::vector<std::string>& texts);

}  // namespace vornet

#endif  // VORNET_EXPORT_FRAGMENT_SIDECAR_H_
