/*
 * Keeps one parsed source with its options and runs queries against it: construction rejects a
 * source kind that this build lacks, and both Export overloads convert the query to Text and meet
 * in Run.
 */
#include "vornet/export/session.h"

#include <string>
#include <utility>

#include "export/export_run.h"

namespace vornet {

Session::Session(std::string_view source, SourceOptions options)
    : Session(ParseSourceLocation(std::string(source)), std::move(options)) {}

Session::Session(SourceLocation location, SourceOptions options)
    : location_(std::move(location)), options_(std::move(options)) {
  RequireSourceBuilt(location_.kind);
}

ExportResult Session::Export(std::string_view query, Destination& destination,
                             const ExportOptions& options) {
  return Run(FromUtf8(query), destination, options);
}

ExportResult Session::Export(std::u16string_view query, Destination& destination,
                             const ExportOptions& options) {
  return Run(Text(query), destination, options);
}

ExportResult Session::Run(Text query, Destination& destination, const ExportOptions& options) {
  const bool from_file = location_.kind == SourceLocation::Kind::kSqlite;
  // The factory moves the query out, so it gives a usable source once, and it refers to this
  // call's parameters, so it must not outlive the call.
  return RunExport([this, &query] { return MakeSource(location_, std::move(query), options_); },
                   from_file ? &location_.target : nullptr, destination, options, &cancellation_);
}

}  // namespace vornet
