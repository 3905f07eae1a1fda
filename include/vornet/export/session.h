// Session is a database named by a SOURCE text, as the vornet tool takes it
// (a path, sqlite:PATH, postgresql://, postgres://, mysql://, mariadb://,
// odbc:), with the SourceOptions (parameters, timeouts) that every query run
// through it gets. Each Export connects, runs one query and writes its
// document; Cancel stops the export that runs, from any thread or from a
// signal handler.
//   vornet::Session session("shop.db");
//   std::string xml;
//   vornet::MemoryDestination memory(xml);
//   session.Export("SELECT * FROM orders", memory);
#ifndef VORNET_EXPORT_SESSION_H_
#define VORNET_EXPORT_SESSION_H_

#include <string_view>

#include "vornet/export/cancellation.h"
#include "vornet/export/destination.h"
#include "vornet/export/export.h"
#include "vornet/export/source_location.h"
#include "vornet/recordset/source_options.h"
#include "vornet/vornet_export.h"

namespace vornet {

class VORNET_API Session {
 public:
  // Raises UsageError (category kUsage) for a SOURCE of no accepted form or
  // of a kind this library was built without.
  explicit Session(std::string_view source, SourceOptions options = {});
  explicit Session(SourceLocation location, SourceOptions options = {});

  // Runs query (UTF-8 or UTF-16) and writes its document to destination,
  // as Export of export.h does. A SQLite file is checked first (a regular
  // file that can be read), and a destination that would overwrite it or
  // the files SQLite keeps beside it is refused (30040).
  ExportResult Export(std::string_view query, Destination& destination,
                      const ExportOptions& options = {});
  ExportResult Export(std::u16string_view query, Destination& destination,
                      const ExportOptions& options = {});

  // Stops the export that runs and every later one; async-signal-safe.
  void Cancel() noexcept { cancellation_.Cancel(); }
  Cancellation& cancellation() { return cancellation_; }

  const SourceLocation& location() const { return location_; }
  // What every query run through the session gets (parameters, timeouts).
  const SourceOptions& source_options() const { return options_; }

 private:
  ExportResult Run(Text query, Destination& destination, const ExportOptions& options);

  SourceLocation location_;
  SourceOptions options_;
  Cancellation cancellation_;
};

}  // namespace vornet

#endif  // VORNET_EXPORT_SESSION_H_
