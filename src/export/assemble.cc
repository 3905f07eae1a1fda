/*
 * Joins row fragments that are already written into one document without parsing them again.
 * AssembleFragments first opens each fragment, reads its sidecar and compares the two, then
 * CheckSplits looks for repeated and absent parts, and only then does RunExportBody get the
 * function that writes. That function takes the head and tail from the frame, the totals from
 * PartMerger and the rows as raw bytes from the open files. The first sidecar supplies the options
 * and columns for the whole document, which is why the others must agree with it.
 */
#include "export/assemble.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <set>

#include "export/document_frame.h"
#include "vornet/export/export_error.h"
#include "export/export_run.h"
#include "export/file_copy.h"
#include "export/fragment_sidecar.h"
#include "export/part_merge.h"
#include "export/partition.h"
#include "vornet/recordset/memory_recordset.h"

namespace vornet {
namespace {

// Each split of the fragments given whole: every part once.
void CheckSplits(const std::vector<std::string>& fragments,
                 const std::vector<FragmentSidecar>& sidecars) {
  // For each split, its part numbers in ascending order, each with the position of its fragment in
  // the argument list. The position lets the messages name the file.
  std::map<std::string, std::map<std::int32_t, std::size_t>> splits;
  for (std::size_t i = 0; i < sidecars.size(); ++i) {
    auto& parts = splits[sidecars[i].split];
    const auto [at, added] = parts.emplace(sidecars[i].part, i);
    // emplace leaves an existing entry alone, so at then points to the fragment that gave this
    // part first.
    if (!added) {
      throw UsageError("fragment " + Quoted(fragments[i]) + " is part " +
                       std::to_string(sidecars[i].part) + " of the same split as " +
                       Quoted(fragments[at->second]) + ", given before it");
    }
  }
  // The number of parts expected comes from the lowest part given. With parts 1 and 3 of 3, the
  // loop finds 1 and raises for 2. The order of the arguments is not checked: parts given as 2, 1
  // pass and are written in that order.
  for (const auto& [split, parts] : splits) {
    const FragmentSidecar& first = sidecars[parts.begin()->second];
    for (std::int32_t part = 1; part <= first.partitions; ++part) {
      if (!parts.contains(part)) {
        throw UsageError("part " + std::to_string(part) + " of " +
                         std::to_string(first.partitions) + " of the split of " +
                         Quoted(fragments[parts.begin()->second]) +
                         " is missing (or was made from other data: give the bounds)");
      }
    }
  }
}

// Owns a file descriptor and closes it on every way out, exceptions included; -1 means that none
// is open.
struct OpenFragment {
  int descriptor = -1;
  ~OpenFragment() {
    if (descriptor >= 0) ::close(descriptor);
  }
};

}  // namespace

ExportResult AssembleFragments(const std::vector<std::string>& fragments, Destination& destination,
                               const std::optional<std::string>& schema,
                               Cancellation* cancellation) {
  if (fragments.empty()) throw UsageError("no fragment to assemble");
  std::vector<FragmentSidecar> sidecars;
  // Made at full size at once. An OpenFragment is copied, not moved, when a vector grows, and
  // destroying the old copy would close a descriptor still in use.
  std::vector<OpenFragment> files(fragments.size());
  for (std::size_t i = 0; i < fragments.size(); ++i) {
    const std::string& fragment = fragments[i];
    // The descriptor stays open until the rows are copied, so the size checked below and the bytes
    // written later belong to the same file even if the name is replaced meanwhile.
    files[i].descriptor = ::open(fragment.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (files[i].descriptor < 0 || ::fstat(files[i].descriptor, &status) != 0) {
      throw UsageError("fragment " + Quoted(fragment) + " is missing or cannot be read");
    }
    sidecars.push_back(ReadSidecar(SidecarPath(fragment)));
    // The sidecar's byte count is also the amount copied later, so it has to match the file
    // exactly.
    if (static_cast<std::uint64_t>(status.st_size) != sidecars.back().outcome.bytes) {
      throw UsageError("fragment " + Quoted(fragment) + " holds " + std::to_string(status.st_size) +
                       " bytes and its sidecar says " +
                       std::to_string(sidecars.back().outcome.bytes) +
                       ": it is incomplete, or the sidecar is another's");
    }
    if (const std::string differs = ShapeDifference(sidecars.front(), sidecars.back());
        !differs.empty()) {
      throw UsageError("fragment " + Quoted(fragment) + " was made with other " + differs +
                       " than " + Quoted(fragments.front()));
    }
  }
  CheckSplits(fragments, sidecars);

  // The options come from the sidecar, but the schema's file name is the caller's, since it
  // belongs to this document and not to a fragment.
  ExportOptions options = sidecars.front().shape;
  options.schema = schema;
  // The rows' shape as the fragments' columns give it, for the schema.
  MemoryRecordset columns;
  for (const SchemaField& field : sidecars.front().fields) {
    columns.AppendField(field.name, field.data_type);
  }
  // Declared outside the function below because shape.rows points into it while the document is
  // written. It stays empty for a flat shape, which needs no plan.
  std::optional<RowPlan> rows;
  if (!options.shape.Flat()) rows = PlanOf(options, columns);
  return RunExportBody(nullptr, destination, options, cancellation,
                       [&](ByteSink& out, ByteSink* schema_out) {
                         ExportShape shape = ShapeOf(options);
                         if (rows.has_value()) shape.rows = &*rows;
                         DocumentForm form = FormOf(options);
                         form.xml_fields = sidecars.front().xml_fields;
                         if (schema_out != nullptr) {
                           // A trial call with no column records and no output: whatever it raises
                           // comes before the first byte of the document. The schema itself is
                           // written after the rows.
                           WriteSchema(shape, form, options.code_page, sidecars.front().fields, {},
                                       nullptr);
                         }
                         const DocumentFrame frame = FrameOf(shape, options.code_page, form);
                         PartMerger merger(frame.replaced);
                         // All outcomes are merged before the head is written, because whether the
                         // document is empty depends on the rows of all fragments together. One
                         // fragment without rows does not make it so.
                         for (const FragmentSidecar& sidecar : sidecars)
                           merger.Add(sidecar.outcome);
                         if (merger.rows() == 0 && frame.empty_is_declaration) {
                           WriteEmptyDocument(frame, out);
                         } else {
                           out.Write(frame.head.data(), frame.head.size());
                           for (std::size_t i = 0; i < fragments.size(); ++i) {
                             // The bytes pass unchanged, in argument order; the quoted name is
                             // there for error messages.
                             CopyFileBytes(files[i].descriptor, sidecars[i].outcome.bytes,
                                           "fragment " + Quoted(fragments[i]), out, cancellation);
                           }
                           out.Write(frame.tail.data(), frame.tail.size());
                         }
                         if (schema_out != nullptr) {
                           // Now the merged column records are at hand, so this call gets them and
                           // the real output.
                           WriteSchema(shape, form, options.code_page, sidecars.front().fields,
                                       merger.records(), schema_out);
                         }
                         ExportResult result;
                         result.rows = merger.rows();
                         result.replaced = merger.replaced();
                         // With 350 merged row bytes, a head of 60 and a tail of 10, the result
                         // says 420. An empty document that is only its declaration had neither
                         // head nor tail written, so the next step replaces the sum.
                         result.bytes = merger.row_bytes() + frame.head.size() + frame.tail.size();
                         if (merger.rows() == 0 && frame.empty_is_declaration)
                           result.bytes = frame.declaration.size();
                         return result;
                       });
}

}  // namespace vornet
