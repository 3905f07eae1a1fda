// The export API: the result of a query written as one XML document, in the
// form the vornet tool writes it, to a file, a descriptor, a stream or
// memory. Session opens a source from the same SOURCE text the tool takes;
// Export runs over any recordset. One options value says how the document
// looks (ExportOptions), one destination where it goes (destination.h), and
// one error type says what failed (XmlError, with a category). An export
// that returns has written everything and put it in place; one that raises
// has left a file destination as it was.
//   vornet::Session session("postgresql://app@db/sales");
//   vornet::FileDestination file("orders.xml.gz");
//   vornet::ExportResult result = session.Export("SELECT * FROM orders", file);
#ifndef VORNET_EXPORT_EXPORT_H_
#define VORNET_EXPORT_EXPORT_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vornet/export/cancellation.h"
#include "vornet/export/compression.h"
#include "vornet/export/destination.h"
#include "vornet/export/document_layout.h"
#include "vornet/exporter/markup_settings.h"
#include "vornet/exporter/value_form.h"
#include "vornet/exporter/xml_fragment.h"
#include "vornet/recordset/recordset_source.h"
#include "vornet/vornet_export.h"

namespace vornet {

// The shape of the rows (docs/shapes.md); the default, one element per
// column, is the flat form. Any other shape needs markup on.
struct ShapeOptions {
  // Columns written as attributes of their element; "*" names every column.
  std::vector<std::string> attributes;
  // Column names read as paths: "address/city" a city element inside an
  // address element, "@id" and "address/@kind" attributes.
  bool paths = false;
  // Nesting, outermost first: consecutive rows whose key columns are equal
  // share one element named tag that holds the keys once.
  struct Group {
    std::string tag;
    std::vector<std::string> keys;
    bool operator==(const Group&) const = default;
  };
  std::vector<Group> groups;
  // A row whose columns inside the outermost group (every column, without
  // groups) are all NULL writes nothing there: a LEFT JOIN's row without a
  // match leaves its group empty.
  bool skip_null_rows = false;

  bool Flat() const { return attributes.empty() && !paths && groups.empty() && !skip_null_rows; }
  bool operator==(const ShapeOptions&) const = default;
};

// The most threads an export makes rows into text on (ExportOptions::jobs).
inline constexpr unsigned kMaxJobs = 64;

// How the document looks; text in UTF-8. The defaults are the tool's.
struct ExportOptions {
  std::string start_tag = "Recordset";  // "" writes no root element (markup off only)
  std::string row_tag = "Row";
  bool number_rows = false;  // Row1, Row2, ...
  bool cdata = false;        // values in CDATA sections
  // Attributes of the start element, in order.
  std::vector<std::pair<std::string, std::string>> attributes;
  // Markup on (well_formed) escapes names and values so that the document
  // is well-formed, with the NULL form and the invalid-character mode given
  // here; off writes them as they are, as AddRecordset does by default.
  MarkupSettings markup{.well_formed = true};
  // kXsd with markup on; markup off takes kClassic, the library's own forms.
  ValueForm values = ValueForm::kXsd;
  std::uint32_t code_page = 65001;  // 65001 (UTF-8) or 1252 (windows-1252)
  // Where the XML Schema of the document is written (a file name, replaced
  // as FileDestination replaces it); none: no schema. Needs markup on, the
  // xsd value forms and rows that are not numbered.
  std::optional<std::string> schema;
  // None: the destination's default (gzip for a file name ending ".gz",
  // zstd for ".zst").
  std::optional<Compression> compression;
  // The threads that compress the document, at most kMaxCompressThreads; 0
  // takes DefaultCompressThreads(), 1 compresses on the output's writer
  // thread as a single gzip stream (or zstd frame).
  unsigned compress_threads = 0;

  // The threads that make the rows into text, at most kMaxJobs (64): 1
  // makes them on the exporting thread, as the builder alone does; 0 takes
  // DefaultJobs(). With more, the exporting thread reads the source and
  // the document is written from a thread of its own; the bytes are the
  // same.
  unsigned jobs = 0;

  // The shape of the rows; the flat default unless set.
  ShapeOptions shape;

  // Namespaces, embedded XML, layout and charsets; markup on only, and the
  // document is the one above when they keep their defaults.
  // Namespaces declared on the start element, (prefix, URI); the prefix ""
  // declares the default namespace, which the elements are then in.
  std::vector<std::pair<std::string, std::string>> namespaces;
  // The elements' prefix, one of those declared: p:Recordset, p:Row, p:id.
  std::string prefix;
  // The schema's URL for xsi:schemaLocation (elements in a namespace) or
  // xsi:noNamespaceSchemaLocation.
  std::string schema_location;
  // Columns, by name, whose values are XML fragments written as markup;
  // xml_types adds every column that the source types as XML (PostgreSQL's
  // xml). A value that is not well-formed stops the export, or is written
  // as text with InvalidXmlMarkup::kEscape.
  std::vector<std::string> xml_columns;
  bool xml_types = true;
  InvalidXmlMarkup invalid_xml = InvalidXmlMarkup::kError;
  // Line ends and indentation (document_layout.h).
  DocumentLayout layout;
  // A charset by name, in place of code_page: any that iconv knows and that
  // writes ASCII as ASCII, or UTF-16 (iconv_charset.h); "" for code_page.
  std::string encoding;

  // Called on the exporting thread once the source is open, before any row
  // is written (to look at its fields or its login), and after each row
  // with the rows written so far (keep it cheap; with jobs above 1, as each
  // batch of rows is written). What they raise stops the
  // export and reaches the caller.
  std::function<void(RecordsetSource& source)> on_open;
  std::function<void(std::int64_t rows)> on_row;
};

struct ExportResult {
  std::int64_t rows = 0;
  std::uint64_t bytes = 0;  // the document's size, before compression
  // Characters XML cannot carry that were replaced by U+FFFD (markup on):
  // how many, and the first one with its place.
  InvalidCharacterReport replaced;
};

// Raises UsageError (number 5, category kUsage), saying which options do not
// go together; returns otherwise.
VORNET_API void CheckExportOptions(const ExportOptions& options);

// A charset by the name the tool's --encoding takes: "utf-8" and
// "windows-1252" (or "utf8", "cp1252"), in any case, are the code pages
// 65001 and 1252 with no encoding, written as without a name; any other name
// is the encoding, which CheckExportOptions checks. Raises UsageError for an
// empty name.
struct NamedCharset {
  std::uint32_t code_page = 65001;
  std::string encoding;
};
VORNET_API NamedCharset CharsetNamed(std::string_view name);

// Exports every record of recordset, opened here when it is closed, to
// destination. Raises XmlError: the source's own errors (opening it
// included, with their category and native code), UsageError for options
// that do not go together, category kIo for a destination that cannot be
// written (61 "Disk full"), kInterrupted (3712, CancelledError) when
// cancellation was cancelled, 57 (kIo) when the system gives no thread;
// std::bad_alloc when memory runs out, and what on_open and on_row raise.
VORNET_API ExportResult Export(const std::shared_ptr<RecordsetSource>& recordset,
                               Destination& destination, const ExportOptions& options = {},
                               Cancellation* cancellation = nullptr);

}  // namespace vornet

#endif  // VORNET_EXPORT_EXPORT_H_
