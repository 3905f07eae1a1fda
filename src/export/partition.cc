#include "export/partition.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "export/document_frame.h"
#include "vornet/export/export_error.h"
#include "export/export_run.h"
#include "export/fragment_sidecar.h"
#include "export/part_merge.h"
#include "export/partition_plan.h"
#include "export/partition_query.h"
#include "export/quiet_thread.h"
#include "export/range_output.h"
#include "export/streaming_export.h"
#include "runtime/ascii_case.h"
#include "vornet/runtime/runtime_errors.h"

namespace vornet {
namespace {

// The ranges of one export, stopped together: when one fails, when the
// caller cancels. Stop may come from any thread while ranges register.
class RangeGroup {
 public:
  void Register(const std::shared_ptr<RecordsetSource>& recordset) {
    const std::lock_guard lock(mutex_);
    live_.push_back(recordset);
    if (stopped_.load()) recordset->Cancel();
  }
  void Unregister(const std::shared_ptr<RecordsetSource>& recordset) {
    const std::lock_guard lock(mutex_);
    std::erase(live_, recordset);
  }
  void Stop() noexcept {
    const std::lock_guard lock(mutex_);
    stopped_.store(true);
    for (const auto& recordset : live_) recordset->Cancel();
  }
  bool Stopped() const noexcept { return stopped_.load(); }

 private:
  std::mutex mutex_;
  std::atomic<bool> stopped_{false};
  std::vector<std::shared_ptr<RecordsetSource>> live_;
};

// The document as the ranges write it: the frame's head goes first, when
// the first byte of a row comes (without markup a document of no rows is
// its declaration alone) or when Head is called.
class FramedDocument final : public ByteSink {
 public:
  FramedDocument(const DocumentFrame& frame, ByteSink& out) : frame_(frame), out_(out) {}

  void Write(const char* data, std::size_t size) override {
    Head();
    out_.Write(data, size);
  }
  void Head() {
    if (head_written_) return;
    head_written_ = true;
    out_.Write(frame_.head.data(), frame_.head.size());
  }
  // The tail after the head; a document without rows when no head was written.
  void Finish() {
    if (head_written_) return out_.Write(frame_.tail.data(), frame_.tail.size());
    WriteEmptyDocument(frame_, out_);
  }
  bool head_written() const { return head_written_; }

 private:
  const DocumentFrame& frame_;
  ByteSink& out_;
  bool head_written_ = false;
};

std::string TemporaryFolder(const PartitionOptions& partition, Destination& destination) {
  if (!partition.temporary_folder.empty()) return partition.temporary_folder;
  if (const OutputPlace* place = destination.Place();
      place != nullptr && place->kind == OutputPlace::Kind::kFile) {
    const std::size_t slash = place->path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : place->path.substr(0, slash);
  }
  const char* tmpdir = std::getenv("TMPDIR");
  return tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
}

// The error of range index, naming it.
XmlError NamingTheRange(const XmlError& error, std::size_t index, const PartitionPlan& plan,
                        const std::string& column) {
  const std::string name = "range " + std::to_string(index + 1) + " of " +
                           std::to_string(plan.ranges.size()) + " (" +
                           DescribeRange(column, plan.bounds.key, plan.ranges[index]) + "): ";
  return XmlError(error.Number(), FromUtf8(name) + error.Description(), error.Category(),
                  error.NativeCode());
}

// How each range writes its rows: as a document of the export's options
// whose start element has no attributes (the document writes them once),
// whose frame is then taken off again.
struct RangeForm {
  explicit RangeForm(const ExportOptions& given) : options(given) {
    shape = ShapeOf(options);
    shape.attributes.clear();
    form = FormOf(options);
    frame = FrameOf(shape, options.code_page, form);
  }

  const ExportOptions& options;
  ExportShape shape;
  DocumentForm form;  // without the embedded XML fields, which each range finds
  DocumentFrame frame;
};

// Exports one range's rows, without the document's frame, into out.
PartOutcome ExportRange(const Session& session, const std::string& query,
                        const PartitionOptions& partition, const PartitionPlan& plan,
                        const KeyRange& range, const RangeForm& writing, bool record,
                        RangeGroup& group, const Cancellation* cancellation,
                        std::atomic<std::int64_t>& rows, ByteSink& out) {
  const SourceLocation& location = session.location();
  const PartitionStatement statement =
      RangeStatement(plan.dialect, query, partition.column, plan.bounds.key, range,
                     session.source_options().parameters);
  SourceOptions options = session.source_options();
  options.parameters = statement.parameters;
  const std::shared_ptr<RecordsetSource> recordset =
      MakeSource(location, FromUtf8(statement.sql), std::move(options));
  group.Register(recordset);
  struct Unregister {
    RangeGroup& group;
    const std::shared_ptr<RecordsetSource>& recordset;
    ~Unregister() { group.Unregister(recordset); }
  } unregister{group, recordset};
  const auto stopped = [&group, cancellation] {
    return group.Stopped() || (cancellation != nullptr && cancellation->Cancelled());
  };
  if (stopped()) throw CancelledError();
  recordset->Open();
  ExportShape shape = writing.shape;
  DocumentForm form = writing.form;
  form.xml_fields = XmlFieldsOf(*recordset, writing.options);
  std::optional<RowPlan> row_plan;
  if (!writing.options.shape.Flat()) {
    shape.rows = &row_plan.emplace(PlanOf(writing.options, *recordset));
  }
  PartOutcome outcome;
  RowsOnlySink rows_only(writing.frame, out);
  std::int64_t counted = 0;
  outcome.rows = StreamExport(
      recordset, shape, rows_only, writing.options.code_page,
      [&](std::int64_t written) {
        if (stopped()) throw CancelledError();
        rows.fetch_add(written - counted, std::memory_order_relaxed);
        counted = written;
      },
      &outcome.replaced, record ? &outcome.records : nullptr, nullptr, &form);
  rows_only.Finish();
  outcome.bytes = rows_only.bytes();
  return outcome;
}

struct RangeSlot {
  std::unique_ptr<RangeOutput> output;  // from the range's start
  PartOutcome outcome;
  bool done = false;
};

// Runs the ranges of plan, jobs at once, and writes the document into out:
// the frame once, the ranges' rows in key order, each written through as
// soon as those before it are done, after what it held until then.
ExportResult RunRanges(Session& session, const std::string& query, const ExportOptions& options,
                       const PartitionOptions& partition, const PartitionPlan& plan,
                       const std::string& folder, ByteSink& out, ByteSink* schema_out) {
  Cancellation* cancellation = &session.cancellation();
  ExportShape shape = ShapeOf(options);
  if (plan.rows.has_value()) shape.rows = &*plan.rows;
  DocumentForm form = FormOf(options);
  form.xml_fields = plan.xml_fields;
  const DocumentFrame frame = FrameOf(shape, options.code_page, form);
  // A shape without a schema is refused before any range runs.
  if (schema_out != nullptr) WriteSchema(shape, form, options.code_page, plan.fields, {}, nullptr);
  const RangeForm writing(options);
  const std::size_t count = plan.ranges.size();

  RangeGroup group;
  std::vector<RangeSlot> slots(count);
  std::mutex mutex;
  std::condition_variable changed;
  std::atomic<std::size_t> next{0};
  std::atomic<std::int64_t> rows{0};
  std::optional<std::size_t> failed;
  std::exception_ptr failure;

  const auto work = [&] {
    for (std::size_t i = next++; i < count && !group.Stopped(); i = next++) {
      try {
        RangeOutput* output = nullptr;
        {
          const std::lock_guard lock(mutex);
          slots[i].output = std::make_unique<RangeOutput>(folder);
          output = slots[i].output.get();
        }
        changed.notify_all();
        PartOutcome outcome =
            ExportRange(session, query, partition, plan, plan.ranges[i], writing,
                        schema_out != nullptr, group, cancellation, rows, *output);
        const std::lock_guard lock(mutex);
        slots[i].outcome = std::move(outcome);
        slots[i].done = true;
      } catch (...) {
        {
          const std::lock_guard lock(mutex);
          // The first failure is the cause; the ranges it stops fail after it.
          if (!failed.has_value() && !group.Stopped()) {
            failed = i;
            failure = std::current_exception();
          }
        }
        group.Stop();
      }
      changed.notify_all();
    }
    changed.notify_all();
  };

  std::vector<std::thread> workers;
  struct Join {
    RangeGroup& group;
    std::vector<std::thread>& workers;
    bool finished = false;
    ~Join() {
      if (!finished) group.Stop();
      for (std::thread& worker : workers) worker.join();
    }
  } join{group, workers};
  // A cancel reaches every range's source.
  const Cancellation::Watch watch(*cancellation, [&group] { group.Stop(); });
  const std::size_t jobs = std::min<std::size_t>(static_cast<std::size_t>(partition.jobs), count);
  for (std::size_t j = 0; j < jobs; ++j) workers.push_back(StartQuietThread(work));

  PartMerger merger(frame.replaced);
  FramedDocument document(frame, out);
  if (!frame.empty_is_declaration) document.Head();
  std::int64_t reported = 0;
  // Waits, reporting the rows, until range i satisfies ready or the ranges
  // stop; true when it does.
  const auto wait_for = [&](std::size_t i, auto ready) {
    std::unique_lock lock(mutex);
    while (!ready(slots[i]) && !group.Stopped()) {
      changed.wait_for(lock, std::chrono::milliseconds(100));
      if (const std::int64_t now = rows.load(); options.on_row && now != reported) {
        reported = now;
        lock.unlock();
        options.on_row(now);
        lock.lock();
      }
    }
    return ready(slots[i]);
  };
  for (std::size_t i = 0; i < count; ++i) {
    if (!wait_for(i, [](const RangeSlot& slot) { return slot.output != nullptr; })) break;
    // Only this range writes to the document from now until it is done.
    slots[i].output->WriteThrough(document, cancellation);
    if (!wait_for(i, [](const RangeSlot& slot) { return slot.done; })) break;
    merger.Add(slots[i].outcome);
    slots[i].output.reset();
  }
  join.finished = true;
  group.Stop();  // nothing runs now; the workers end
  for (std::thread& worker : workers) worker.join();
  workers.clear();
  if (cancellation->Cancelled()) throw CancelledError();
  if (failed.has_value()) {
    try {
      std::rethrow_exception(failure);
    } catch (const XmlError& error) {
      throw NamingTheRange(error, *failed, plan, partition.column);
    }
  }
  const bool head_written = document.head_written();
  document.Finish();
  if (options.on_row && merger.rows() != reported) options.on_row(merger.rows());
  if (schema_out != nullptr) {
    WriteSchema(shape, form, options.code_page, plan.fields, merger.records(), schema_out);
  }
  ExportResult result;
  result.rows = merger.rows();
  result.replaced = merger.replaced();
  result.bytes =
      merger.row_bytes() +
      (head_written ? frame.head.size() + frame.tail.size()
                    : (frame.empty_is_declaration ? frame.declaration.size()
                                                  : frame.head.size() + frame.tail.size()));
  return result;
}

}  // namespace

void CheckPartitionOptions(const ExportOptions& options, const PartitionOptions& partition) {
  if (partition.column.empty()) throw UsageError("the partition column's name is empty");
  if (partition.partitions < 1) throw UsageError("the number of partitions is 1 or more");
  if (partition.jobs < 1) throw UsageError("the number of jobs is 1 or more");
  if (partition.lower_bound.has_value() != partition.upper_bound.has_value()) {
    throw UsageError("give both bounds of the partition column, or neither");
  }
  if (options.number_rows) {
    throw UsageError(
        "numbered rows cannot be split into ranges: each range would number its rows from 1 "
        "while the ranges before it are still being read; export without partitions to number "
        "them");
  }
  // A group holds consecutive rows with equal keys; it lies in one range
  // only when its rows share the partition key, so that a range's end
  // closes it as the single export does there.
  if (!options.shape.groups.empty()) {
    const std::vector<std::string>& keys = options.shape.groups.front().keys;
    const auto folded = [](std::string name) {
      for (char& c : name) c = AsciiLower(c);
      return name;
    };
    if (keys.empty() || folded(keys.front()) != folded(partition.column)) {
      throw UsageError(
          "a group spans the rows of equal keys, which a range boundary would cut: "
          "the first key of the outermost group (--group) must be the partition "
          "column '" +
          partition.column + "'");
    }
  }
}

namespace {

// A partitioned export's errors: a cancel is reported as the cancel, however
// the sources stopped by it failed.
template <typename Body>
ExportResult ReportingTheCancel(Cancellation& cancellation, Body body) {
  try {
    return body();
  } catch (const XmlError& error) {
    if (cancellation.Cancelled() && error.Category() != ErrorCategory::kInterrupted) {
      throw CancelledError();
    }
    throw;
  }
}

}  // namespace

ExportResult ExportPartitioned(Session& session, std::string_view query_text,
                               Destination& destination, const ExportOptions& options,
                               const PartitionOptions& partition) {
  CheckExportOptions(options);
  CheckPartitionOptions(options, partition);
  const std::string query(query_text);
  const SourceLocation& location = session.location();
  const bool from_file = location.kind == SourceLocation::Kind::kSqlite;
  const std::string folder = TemporaryFolder(partition, destination);
  Cancellation* cancellation = &session.cancellation();
  return RunExportBody(from_file ? &location.target : nullptr, destination, options, cancellation,
                       [&](ByteSink& out, ByteSink* schema_out) {
                         return ReportingTheCancel(*cancellation, [&] {
                           const PartitionPlan plan =
                               PlanPartitions(session, query, options, partition, cancellation);
                           return RunRanges(session, query, options, partition, plan, folder, out,
                                            schema_out);
                         });
                       });
}

std::string SidecarPath(const std::string& fragment) { return fragment + ".fragment"; }

ExportResult ExportFragment(Session& session, std::string_view query_text,
                            const std::string& fragment, const ExportOptions& given,
                            const PartitionOptions& partition, std::int32_t part) {
  CheckExportOptions(given);
  CheckPartitionOptions(given, partition);
  if (part < 1 || part > partition.partitions) {
    throw UsageError("part " + std::to_string(part) + " is not one of the " +
                     std::to_string(partition.partitions) + " partitions (1 to " +
                     std::to_string(partition.partitions) + ")");
  }
  if (given.schema.has_value()) {
    throw UsageError("a fragment has no schema of its own: assemble writes the document's");
  }
  if (given.compression.value_or(Compression::kNone) != Compression::kNone) {
    throw UsageError("a fragment is written uncompressed, so that assemble can stream it");
  }
  ExportOptions options = given;
  options.compression = Compression::kNone;
  const std::string query(query_text);
  const SourceLocation& location = session.location();
  const bool from_file = location.kind == SourceLocation::Kind::kSqlite;
  Cancellation* cancellation = &session.cancellation();
  FileDestination file(fragment);
  FileDestination sidecar_file(SidecarPath(fragment));
  sidecar_file.Place();  // a sidecar that cannot be written is found before the export runs
  FragmentSidecar sidecar;
  ExportResult result = RunExportBody(
      from_file ? &location.target : nullptr, file, options, cancellation,
      [&](ByteSink& out, ByteSink*) {
        return ReportingTheCancel(*cancellation, [&] {
          const PartitionPlan plan =
              PlanPartitions(session, query, options, partition, cancellation);
          const std::size_t index = static_cast<std::size_t>(part) - 1;
          const RangeForm writing(options);
          RangeGroup group;
          const Cancellation::Watch watch(*cancellation, [&group] { group.Stop(); });
          std::atomic<std::int64_t> rows{0};
          try {
            sidecar.outcome = ExportRange(session, query, partition, plan, plan.ranges[index],
                                          writing, true, group, cancellation, rows, out);
          } catch (const XmlError& error) {
            throw NamingTheRange(error, index, plan, partition.column);
          }
          sidecar.shape = options;
          sidecar.part = part;
          sidecar.partitions = partition.partitions;
          sidecar.fields = plan.fields;
          sidecar.xml_fields = plan.xml_fields;
          sidecar.split = SplitDigest({DisplayedSource(location.target), query, partition.column,
                                       std::to_string(partition.partitions),
                                       KeyText(plan.bounds.key, plan.bounds.lower),
                                       KeyText(plan.bounds.key, plan.bounds.upper)});
          if (options.on_row) options.on_row(sidecar.outcome.rows);
          ExportResult range;
          range.rows = sidecar.outcome.rows;
          range.bytes = sidecar.outcome.bytes;
          range.replaced = sidecar.outcome.replaced;
          return range;
        });
      });
  // The sidecar goes in place after its fragment: a fragment whose sidecar
  // is older says another size, and assemble refuses it.
  const std::string text = SidecarText(sidecar);
  try {
    sidecar_file.Open(Compression::kNone).Write(text.data(), text.size());
    sidecar_file.Finish();
  } catch (...) {
    sidecar_file.Abandon();
    throw;
  }
  return result;
}

}  // namespace vornet
