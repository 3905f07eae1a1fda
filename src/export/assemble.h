// Assembling fragments (partition.h's ExportFragment) into one document:
// the declaration and the start element with its attributes, each
// fragment's rows in the order given, streamed, and the end; the schema
// merged from the sidecars' column records. The document is the one the
// partitioned export of the same split writes.
//   vornet::FileDestination file("orders.xml");
//   vornet::AssembleFragments({"part-1.xml", "part-2.xml"}, file, "orders.xsd");
#ifndef VORNET_EXPORT_ASSEMBLE_H_
#define VORNET_EXPORT_ASSEMBLE_H_

#include <optional>
#include <string>
#include <vector>

#include "vornet/export/cancellation.h"
#include "vornet/export/destination.h"
#include "vornet/export/export.h"

namespace vornet {

// Writes the document of fragments to destination, and its schema to the
// file schema names, when it names one, both put in place only when the
// whole document is written. Raises UsageError, naming the files, before
// anything is written, for no fragment, a fragment or sidecar that is
// missing or unreadable, a fragment whose size is not its sidecar's,
// fragments made with other options or columns than the first, a part given
// twice or missing from its split, and a schema of a document written with
// markup off; and as Export does for the destinations.
ExportResult AssembleFragments(const std::vector<std::string>& fragments, Destination& destination,
                               const std::optional<std::string>& schema = std::nullopt,
                               Cancellation* cancellation = nullptr);

}  // namespace vornet

#endif  // VORNET_EXPORT_ASSEMBLE_H_
