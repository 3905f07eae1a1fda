// The keyword arguments of vornet.export read into the library's
// ExportOptions and SourceOptions, with the tool's names, values and
// defaults. Bad arguments raise TypeError (a value of the wrong type) or
// ValueError (a value of no accepted form, options that do not go together),
// naming the option.
#ifndef VORNET_BINDINGS_PYTHON_EXPORT_ARGUMENTS_H_
#define VORNET_BINDINGS_PYTHON_EXPORT_ARGUMENTS_H_

#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <string>

#include "vornet/export/export.h"
#include "export/partition.h"
#include "vornet/recordset/source_options.h"

namespace vornet::python {

struct ExportArguments {
  ExportOptions options;
  SourceOptions source;
  std::int32_t batch_size = 1000;  // rows per fetchmany of a cursor
  // The split of the query by a key (partition_column and the options with
  // it), when partition_column is given; part is partition=K, range K
  // written alone as a fragment.
  std::optional<PartitionOptions> partition;
  std::optional<std::int32_t> part;
};

// Reads kwargs; a source option (params, timeouts, the partition options)
// given for a cursor raises TypeError, as the cursor has run its query
// already. The partition options without partition_column raise ValueError;
// how they go together is the library's rule (CheckPartitionOptions), as is
// how the other options do (CheckExportOptions). An empty encoding raises
// UsageError.
ExportArguments ReadExportArguments(const pybind11::kwargs& kwargs, bool for_cursor);

// A path as str, bytes or os.PathLike, in the bytes the system takes;
// TypeError naming what for anything else.
std::string PathArgument(pybind11::handle path, const char* what);

// Whether object is a path rather than a file object.
bool IsPath(pybind11::handle object);

}  // namespace vornet::python

#endif  // VORNET_BINDINGS_PYTHON_EXPORT_ARGUMENTS_H_
