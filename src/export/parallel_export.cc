#include "export/parallel_export.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "export/batch_recordset.h"
#include "export/document_frame.h"
#include "vornet/export/document_stream.h"
#include "export/export_builder.h"
#include "export/part_merge.h"
#include "export/quiet_thread.h"
#include "export/row_batch.h"
#include "exporter/shaped_rows.h"
#include "vornet/recordset/recordset_wrapper.h"

namespace vornet {
namespace {

// A batch is this many rows, or fewer when their text passes kTextPerBatch
// UTF-16 units: large enough that handing it over costs little beside
// formatting it, small enough that the batches in flight stay a few MiB.
constexpr std::size_t kRowsPerBatch = 1024;
constexpr std::size_t kTextPerBatch = std::size_t{256} << 10;
// A batch that holds more is formatted by the writer, in its turn, straight
// into the output: only a row with a long value makes one, and its text then
// goes out as the builder writes it rather than held whole in a chunk.
constexpr std::size_t kTextFormattedInTurn = std::size_t{4} << 20;
// A row holding a value this long (bytes or units) is not captured: the
// reading thread writes it from the source itself, in its turn, so that the
// value is never held whole (with groups it is captured as any other, since
// a group's rows are written by one formatter).
constexpr std::size_t kLongestCaptured = std::size_t{4} << 20;

std::atomic<std::size_t> rows_per_batch_knob{0};

std::size_t RowsPerBatch() {
  const std::size_t rows = rows_per_batch_knob.load(std::memory_order_relaxed);
  return rows != 0 ? rows : kRowsPerBatch;
}

// What a formatter raises to stop when the export has stopped.
struct Stopped {};
// What ends a batch replayed only up to the last row written whole.
struct Cut {};

struct Slot {
  // kLive: a row the reader writes from the source, once the writer has
  // written every batch before it and granted the output (kGranted).
  enum class State : std::uint8_t { kFree, kQueued, kFormatted, kLive, kGranted };
  State state = State::kFree;
  RowBatch batch;
  std::int64_t rows_before = 0;
  bool last = false;
  // Left by the formatters for the writer (kTextFormattedInTurn).
  bool in_turn = false;
  // What the formatter made of it: the chunk of its rows' bytes and what
  // they held, or, when it failed, the rows before the failing one and the
  // error.
  std::string chunk;
  PartOutcome outcome;
  std::exception_ptr error;
};

class Pipeline {
 public:
  Pipeline(const std::shared_ptr<RecordsetSource>& recordset, const ExportShape& shape,
           const DocumentForm& form, ByteSink& out, std::uint32_t code_page, unsigned formatters,
           const Cancellation* cancellation, const std::function<void(std::int64_t)>& on_row,
           bool record)
      : recordset_(recordset),
        batch_shape_(shape),
        form_(form),
        out_(out),
        code_page_(code_page),
        cancellation_(cancellation),
        on_row_(on_row),
        record_(record),
        columns_(*recordset, shape.values, shape.rows),
        frame_(FrameOf(shape, code_page, form)),
        slots_(2 * formatters + 2) {
    // The start element's attributes are the frame's; a batch's document
    // carries none, so that what they replace is counted once.
    batch_shape_.attributes.clear();
    batch_frame_ = FrameOf(batch_shape_, code_page, form);
    if (shape.rows != nullptr && shape.rows->group_count() > 0) {
      group_keys_ = &shape.rows->levels.front().keys;
    }
    for (Slot& slot : slots_) slot.batch.Reset(0);
    threads_.reserve(formatters + 1);
  }

  ~Pipeline() { Stop(); JoinAll(); }
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

  // Runs the export; raises its first error in document order.
  PartMerger Run(unsigned formatters);
  std::uint64_t bytes() const { return bytes_; }

 private:
  void Stop() {
    {
      const std::lock_guard lock(mutex_);
      stopped_.store(true);
    }
    NotifyAll();
  }
  void NotifyAll() {
    freed_.notify_all();
    queued_.notify_all();
    formatted_.notify_all();
  }
  void JoinAll() {
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
  }
  void Read();
  bool StartsGroup(const RowBatch& batch, std::size_t row) const;
  void Report();
  void Format();
  void FormatSlot(Slot& slot);
  PartOutcome FormatRows(Slot& slot, const std::shared_ptr<RecordsetSource>& rows,
                         std::size_t row_count, ByteSink& target);
  // Writes the source's current row through slot in its turn, straight
  // into the output, and moves the source on; more says whether it has
  // another row. False when the export stops.
  bool WriteCurrentRow(Slot& slot, std::int64_t rows_before, bool& more);
  void Write();
  void WriteBytes(const std::string& bytes) { WriteBytes(bytes.data(), bytes.size()); }
  void WriteBytes(const char* data, std::size_t size) {
    out_.Write(data, size);
    bytes_ += size;
  }
  // The writer's own formatting of a batch left to it, into the output.
  void FormatInTurn(Slot& slot);
  // The output, for a thread that writes rows in its turn.
  struct DirectOutput final : ByteSink {
    explicit DirectOutput(Pipeline& writer) : pipeline(writer) {}
    void Write(const char* data, std::size_t size) override { pipeline.WriteBytes(data, size); }
    Pipeline& pipeline;
  };

  const std::shared_ptr<RecordsetSource>& recordset_;
  ExportShape batch_shape_;
  const DocumentForm& form_;
  ByteSink& out_;
  const std::uint32_t code_page_;
  const Cancellation* cancellation_;
  const std::function<void(std::int64_t)>& on_row_;
  const bool record_;
  const BatchColumns columns_;
  const DocumentFrame frame_;
  DocumentFrame batch_frame_;
  const std::vector<std::int32_t>* group_keys_ = nullptr;

  // Batch number n goes through slots_[n % size]: the writer frees them in
  // order, so the reader finds them free in order.
  std::vector<Slot> slots_;
  std::mutex mutex_;
  // The reader waits for a slot to come free (and for the writer's end),
  // the formatters for a batch, the writer for the next batch formatted.
  std::condition_variable freed_;
  std::condition_variable queued_;
  std::condition_variable formatted_;
  std::deque<Slot*> queue_;  // captured, waiting for a formatter
  std::atomic<bool> stopped_{false};
  bool written_ = false;
  std::exception_ptr failure_;  // the writer's, or the first batch error in order
  std::atomic<std::int64_t> rows_written_{0};
  std::int64_t rows_reported_ = 0;
  PartMerger merger_{InvalidCharacterReport{}};
  std::uint64_t bytes_ = 0;
  std::vector<std::thread> threads_;
};

PartMerger Pipeline::Run(unsigned formatters) {
  merger_ = PartMerger(frame_.replaced);
  try {
    for (unsigned i = 0; i < formatters; ++i) {
      threads_.push_back(StartQuietThread([this] { Format(); }));
    }
    threads_.push_back(StartQuietThread([this] { Write(); }));
    Read();
    std::unique_lock lock(mutex_);
    while (!written_ && !stopped_.load()) {
      freed_.wait_for(lock, std::chrono::milliseconds(50));
      lock.unlock();
      Report();
      lock.lock();
    }
  } catch (...) {
    Stop();
    JoinAll();
    throw;
  }
  Stop();
  JoinAll();
  if (failure_) std::rethrow_exception(failure_);
  Report();
  return merger_;
}

void Pipeline::Report() {
  if (cancellation_ != nullptr && cancellation_->Cancelled()) throw CancelledError();
  const std::int64_t rows = rows_written_.load();
  if (rows == rows_reported_) return;
  rows_reported_ = rows;
  if (on_row_) on_row_(rows);
}

bool Pipeline::StartsGroup(const RowBatch& batch, std::size_t row) const {
  for (const std::int32_t field : *group_keys_) {
    const RowBatch::Cell& before = batch.At(row - 1, field);
    const RowBatch::Cell& cell = batch.At(row, field);
    // A key that could not be read stops the export at its row, which the
    // rows before it must not see as a group's end.
    if ((before.failed | cell.failed) != 0) return false;
    if (!SameKeyValue(cell.content, batch.TextOf(cell), before.content, batch.TextOf(before))) {
      return true;
    }
  }
  return false;
}

void Pipeline::Read() {
  RecordsetSource& source = *recordset_;
  try {
    source.MoveFirst();
  } catch (const XmlError&) {
    // A forward-only recordset is exported from where it stands.
  }
  const Answer<bool> eof = AnswerOf<bool>([&] { return source.Eof(); });
  const std::size_t fields = columns_.names.size();
  const std::size_t rows_per_batch = RowsPerBatch();
  RowBatch carried;  // the row that begins the next group, cut from a full batch
  carried.Reset(fields);
  bool more = !eof.error && !eof.value;
  std::int64_t rows_before = 0;
  const std::size_t longest = group_keys_ == nullptr ? kLongestCaptured : 0;
  // The source stands on a row that holds a long value, to be written next.
  bool long_row = false;
  for (std::size_t number = 0;;) {
    Slot& slot = slots_[number % slots_.size()];
    {
      std::unique_lock lock(mutex_);
      while (slot.state != Slot::State::kFree && !stopped_.load()) {
        freed_.wait_for(lock, std::chrono::milliseconds(50));
        lock.unlock();
        Report();
        lock.lock();
      }
      if (stopped_.load()) return;
    }
    if (long_row) {
      long_row = false;
      if (!WriteCurrentRow(slot, rows_before, more)) return;
      ++rows_before;
      ++number;
      if (slot.last) return;
      continue;
    }
    RowBatch& batch = slot.batch;
    batch.Reset(fields);
    slot.rows_before = rows_before;
    slot.last = !more;
    if (!more) batch.EndBefore(eof);
    while (more) {
      if (carried.rows() > 0) {
        carried.MoveLastRowTo(batch);
      } else if (!batch.CaptureRow(source, columns_, longest)) {
        long_row = true;
        batch.EndFull();
        break;
      }
      if (cancellation_ != nullptr && cancellation_->Cancelled()) throw CancelledError();
      const bool full = batch.rows() >= rows_per_batch || batch.text_size() >= kTextPerBatch;
      if (full && group_keys_ != nullptr) {
        if (batch.rows() > 1 && StartsGroup(batch, batch.rows() - 1)) {
          batch.MoveLastRowTo(carried);
          batch.EndFull();
          break;
        }
        // A group goes on across a full batch: it is written whole by one
        // formatter, as the rows of a group depend on those before them.
      }
      if (!batch.Advance(source)) {
        more = false;
        slot.last = true;
      } else if (full && group_keys_ == nullptr) {
        batch.EndFull();
        break;
      }
    }
    // A long row first in its batch takes the slot itself.
    if (long_row && batch.rows() == 0) continue;
    rows_before += static_cast<std::int64_t>(batch.rows());
    {
      const std::lock_guard lock(mutex_);
      slot.state = Slot::State::kQueued;
      queue_.push_back(&slot);
    }
    queued_.notify_one();
    Report();
    ++number;
    if (slot.last) return;
  }
}

namespace {

// The source's current row alone: the builder finds it standing there, and
// its MoveNext ends the rows without moving the source.
class CurrentRow final : public RecordsetWrapper {
 public:
  using RecordsetWrapper::RecordsetWrapper;
  bool Eof() override { return done_ || RecordsetWrapper::Eof(); }
  void MoveFirst() override {}
  void MoveNext() override { done_ = true; }

 private:
  bool done_ = false;
};

}  // namespace

bool Pipeline::WriteCurrentRow(Slot& slot, std::int64_t rows_before, bool& more) {
  slot.batch.Reset(columns_.names.size());
  slot.rows_before = rows_before;
  slot.in_turn = false;
  slot.chunk.clear();
  slot.error = nullptr;
  {
    std::unique_lock lock(mutex_);
    slot.state = Slot::State::kLive;
    formatted_.notify_all();
    while (slot.state != Slot::State::kGranted && !stopped_.load()) {
      freed_.wait_for(lock, std::chrono::milliseconds(50));
      lock.unlock();
      Report();
      lock.lock();
    }
    if (stopped_.load()) return false;
  }
  // The writer waits while this thread writes: the output is this thread's
  // until the slot is formatted. A failure, of the row or of the move past
  // it, comes after the row's bytes, as the export on one thread has it.
  try {
    DirectOutput output(*this);
    slot.outcome = FormatRows(slot, std::make_shared<CurrentRow>(recordset_), 1, output);
    recordset_->MoveNext();
    more = !recordset_->Eof();
  } catch (...) {
    slot.error = std::current_exception();
    more = false;
  }
  slot.last = !more;
  {
    const std::lock_guard lock(mutex_);
    slot.state = Slot::State::kFormatted;
  }
  formatted_.notify_all();
  return slot.error == nullptr;
}

void Pipeline::Format() {
  for (;;) {
    Slot* slot = nullptr;
    {
      std::unique_lock lock(mutex_);
      queued_.wait(lock, [this] { return !queue_.empty() || stopped_.load(); });
      if (stopped_.load()) return;
      slot = queue_.front();
      queue_.pop_front();
    }
    FormatSlot(*slot);
    {
      const std::lock_guard lock(mutex_);
      slot->state = Slot::State::kFormatted;
    }
    formatted_.notify_one();
  }
}

void Pipeline::FormatSlot(Slot& slot) {
  slot.chunk.clear();
  slot.error = nullptr;
  slot.in_turn = slot.batch.text_size() >= kTextFormattedInTurn;
  if (slot.in_turn) return;
  const auto rows = std::make_shared<BatchRecordset>(slot.batch, columns_);
  try {
    StringSink chunk(slot.chunk);
    slot.outcome = FormatRows(slot, rows, slot.batch.rows(), chunk);
    return;
  } catch (...) {
    slot.error = std::current_exception();
  }
  // The rows before the one that failed are written as a whole export
  // leaves them: again, up to the last of them, and cut there.
  slot.chunk.clear();
  const std::size_t complete = rows->complete();
  if (complete == 0) return;
  try {
    StringSink chunk(slot.chunk);
    FormatRows(slot,
               std::make_shared<BatchRecordset>(slot.batch, columns_, complete,
                                                std::make_exception_ptr(Cut{})),
               complete, chunk);
  } catch (...) {
    // The first failure is the batch's; this run of the rows before it
    // stops only when the export does.
    slot.chunk.clear();
  }
}

void Pipeline::FormatInTurn(Slot& slot) {
  // Its rows go out as they are made; a failure leaves the rows before it
  // written, as the export on one thread leaves them.
  DirectOutput output(*this);
  try {
    slot.outcome = FormatRows(slot, std::make_shared<BatchRecordset>(slot.batch, columns_),
                              slot.batch.rows(), output);
  } catch (...) {
    slot.error = std::current_exception();
  }
}

PartOutcome Pipeline::FormatRows(Slot& slot, const std::shared_ptr<RecordsetSource>& rows,
                                 std::size_t row_count, ByteSink& target) {
  ExportBuilder export_builder(batch_shape_, form_, code_page_, record_);
  clsVornet& builder = export_builder.builder();
  builder.SetRowsBefore(slot.rows_before);
  builder.CurrentRecordset(rows);
  builder.SetRowCallback([this](std::int64_t) {
    if (stopped_.load(std::memory_order_relaxed)) throw Stopped{};
  });
  RowsOnlySink rows_only(batch_frame_, target);
  DocumentStream stream(builder, rows_only, code_page_, form_.layout, export_builder.charset(),
                        false);
  PartOutcome outcome;
  try {
    export_builder.WriteRecordset();
  } catch (const Cut&) {
    stream.Finish();
    rows_only.FinishCut();
    return outcome;
  }
  stream.Finish();
  rows_only.Finish();
  outcome.rows = static_cast<std::int64_t>(row_count);
  outcome.bytes = rows_only.bytes();
  outcome.replaced = builder.InvalidCharacters();
  // The places number the batch's rows from 1, as a part's do.
  if (outcome.replaced.first_place.row > 0) outcome.replaced.first_place.row -= slot.rows_before;
  if (record_) outcome.records = builder.ColumnRecords();
  return outcome;
}

void Pipeline::Write() {
  try {
    bool head_written = false;
    for (std::size_t number = 0;; ++number) {
      Slot& slot = slots_[number % slots_.size()];
      {
        std::unique_lock lock(mutex_);
        formatted_.wait(lock, [&] {
          return slot.state == Slot::State::kFormatted || slot.state == Slot::State::kLive ||
                 stopped_.load();
        });
        if (stopped_.load()) return;
      }
      if (slot.state == Slot::State::kLive) {
        if (!head_written) {
          WriteBytes(frame_.head);
          head_written = true;
        }
        std::unique_lock lock(mutex_);
        slot.state = Slot::State::kGranted;
        freed_.notify_all();
        formatted_.wait(lock,
                        [&] { return slot.state == Slot::State::kFormatted || stopped_.load(); });
        if (stopped_.load()) return;
      }
      // Without markup a document of no rows is its declaration alone, so
      // the frame waits for the first row.
      if (!head_written &&
          (slot.in_turn || !slot.chunk.empty() || !frame_.empty_is_declaration)) {
        WriteBytes(frame_.head);
        head_written = true;
      }
      if (slot.in_turn) FormatInTurn(slot);
      WriteBytes(slot.chunk);
      if (slot.error) {
        const std::lock_guard lock(mutex_);
        failure_ = slot.error;
        stopped_.store(true);
        NotifyAll();
        return;
      }
      merger_.Add(slot.outcome);
      rows_written_.store(merger_.rows());
      if (slot.last) {
        if (head_written) {
          WriteBytes(frame_.tail);
        } else {
          StringSink empty_bytes(slot.chunk);
          slot.chunk.clear();
          WriteEmptyDocument(frame_, empty_bytes);
          WriteBytes(slot.chunk);
        }
        const std::lock_guard lock(mutex_);
        written_ = true;
        freed_.notify_all();
        return;
      }
      {
        const std::lock_guard lock(mutex_);
        slot.state = Slot::State::kFree;
      }
      freed_.notify_one();
    }
  } catch (...) {
    const std::lock_guard lock(mutex_);
    failure_ = std::current_exception();
    stopped_.store(true);
    NotifyAll();
  }
}

}  // namespace

unsigned DefaultJobs() {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  return std::clamp(cores, 1u, 4u);
}

void SetRowsPerBatch(std::size_t rows) { rows_per_batch_knob.store(rows); }

std::int64_t ParallelStreamExport(const std::shared_ptr<RecordsetSource>& recordset,
                                  const ExportShape& shape, const DocumentForm& form,
                                  ByteSink& out, std::uint32_t code_page, unsigned formatters,
                                  const Cancellation* cancellation,
                                  const std::function<void(std::int64_t rows)>& on_row,
                                  InvalidCharacterReport* replaced,
                                  std::vector<ColumnRecord>* records, std::uint64_t* bytes) {
  {
    // The builder's own test of an open recordset, which each batch's
    // recordset passes whatever the source says.
    clsVornet check;
    check.CurrentRecordset(recordset);
  }
  Pipeline pipeline(recordset, shape, form, out, code_page, formatters, cancellation, on_row,
                    records != nullptr);
  const PartMerger merged = pipeline.Run(formatters);
  if (replaced != nullptr) *replaced = merged.replaced();
  if (records != nullptr) *records = merged.records();
  if (bytes != nullptr) *bytes = pipeline.bytes();
  return merged.rows();
}

}  // namespace vornet
