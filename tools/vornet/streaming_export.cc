#include "streaming_export.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace vornet::tool {
namespace {

// The body is handed on after this many records at first; then the count
// adapts so that one drain holds about kDrainCharacters, which bounds the
// memory for wide rows (large values) as well as for narrow ones.
constexpr std::int64_t kFirstRowsPerDrain = 1024;
constexpr std::int64_t kMaxRowsPerDrain = 4096;
constexpr std::int64_t kDrainCharacters = std::int64_t{1} << 20;

// Hands the body on and empties it; the open elements stay open. Returns the
// number of characters handed on.
std::int64_t Drain(clsVornet& builder, const TextWriter& write) {
  const Text document = builder.XML();
  const std::size_t declaration = clsVornet::DeclarationLine().size();
  if (document.size() > declaration) {
    write(document.data() + declaration, document.size() - declaration);
  }
  builder.Clear();
  return static_cast<std::int64_t>(document.size() - declaration);
}

}  // namespace

std::int64_t StreamExport(const std::shared_ptr<RecordsetSource>& recordset,
                          const ExportShape& shape, const TextWriter& write, ProgressLine& progress,
                          InvalidCharacterReport* replaced) {
  clsVornet builder;
  builder.Markup(shape.markup);
  builder.CData(shape.cdata ? True : False);
  for (const auto& [name, value] : shape.attributes) builder.AddAttribute(name, value);
  builder.CurrentRecordset(recordset);
  // PersistXML writes the declaration first whatever follows; a result
  // without records leaves it alone in the document.
  const std::u16string_view declaration = builder.PersistedDeclarationLine();
  write(declaration.data(), declaration.size());

  // From here on the calls are those of AddRecordset, with the body drained
  // between records.
  try {
    recordset->MoveFirst();
  } catch (const XmlError&) {
    // As in AddRecordset: a recordset that cannot go back is exported from
    // where it stands.
  }
  if (recordset->Eof()) {
    // As in AddRecordset: the markup mode keeps the root of an empty result.
    if (shape.markup.well_formed && !shape.start_tag.empty()) {
      builder.TagStart(shape.start_tag);
      builder.TagEnd();
      Drain(builder, write);
    }
    return 0;
  }
  if (!shape.start_tag.empty()) builder.TagStart(shape.start_tag);
  // The start element has taken the attributes; the rows carry none.
  builder.ClearAttributes();

  std::int32_t row_number = 0;
  std::int64_t rows_per_drain = kFirstRowsPerDrain;
  std::int64_t since_drain = 0;
  Text row_name;
  while (!recordset->Eof()) {
    if (row_number == std::numeric_limits<std::int32_t>::max()) throw RuntimeError(kOverflow);
    ++row_number;
    row_name = shape.row_tag;
    if (shape.number_rows) AppendInteger(row_number, row_name);
    builder.AddRow(row_name);
    recordset->MoveNext();
    progress.Update(row_number);
    if (++since_drain == rows_per_drain) {
      const std::int64_t characters = std::max<std::int64_t>(Drain(builder, write), 1);
      rows_per_drain = std::clamp(since_drain * kDrainCharacters / characters, std::int64_t{1},
                                  kMaxRowsPerDrain);
      since_drain = 0;
    }
  }
  if (!shape.start_tag.empty()) builder.TagEnd();
  Drain(builder, write);
  if (replaced != nullptr) *replaced = builder.InvalidCharacters();
  return row_number;
}

}  // namespace vornet::tool
