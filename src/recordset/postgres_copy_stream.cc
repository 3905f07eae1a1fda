#include "recordset/postgres_copy_stream.h"

#include <libpq-fe.h>

#include <utility>

#include "recordset/postgres_wait.h"

#if !defined(_WIN32)
#include <signal.h>
#endif

namespace vornet {
namespace {

// A batch is handed over at this many rows or bytes, whichever comes
// first: large enough that handing over costs little against the rows,
// small enough that the buffers stay in the processor's caches.
constexpr std::size_t kBatchRows = 256;
constexpr std::size_t kBatchBytes = 128 * 1024;
constexpr std::size_t kBatches = 4;
// A row longer than this is kept in libpq's buffer instead of copied into a
// batch, so that a long value is not held twice.
constexpr std::size_t kLongestCopiedRow = std::size_t{1} << 20;

}  // namespace

CopyStream::CopyStream(pg_conn* connection, std::vector<PostgresColumnType> columns,
                       std::int32_t read_timeout_seconds)
    : connection_(connection),
      read_timeout_seconds_(read_timeout_seconds),
      column_types_(std::move(columns)),
      columns_(column_types_.size()) {
  // Grown once to the longest bytes value decoded, like the recordset's own.
  scratch_.reserve(4096);
  for (std::size_t i = 0; i < kBatches; ++i) {
    batches_.push_back(std::make_unique<Batch>());
    batches_.back()->bytes.reserve(kBatchBytes + kBatchBytes / 4);
    batches_.back()->fields.reserve(kBatchRows * columns_);
    batches_.back()->prepared_fields.reserve(kBatchRows * columns_);
    // A value's prepared form takes about as many units as its COPY text
    // takes bytes.
    batches_.back()->prepared.reserve(2 * kBatchBytes);
    free_.push_back(batches_.back().get());
  }
#if !defined(_WIN32)
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  try {
    thread_ = std::thread(&CopyStream::Read, this);
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    throw;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
#else
  thread_ = std::thread(&CopyStream::Read, this);
#endif
}

void CopyStream::FreeCopyData::operator()(char* data) const { PQfreemem(data); }

CopyStream::~CopyStream() {
  Stop();
  // The statement's result when the stream ended but nobody asked.
  PQclear(end_.result);
}

void CopyStream::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_.store(true);
  }
  freed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

CopyStream::Batch* CopyStream::TakeFree() {
  std::unique_lock lock(mutex_);
  freed_.wait(lock, [this] { return stopping_.load() || !free_.empty(); });
  if (stopping_.load()) return nullptr;
  Batch* batch = free_.back();
  free_.pop_back();
  lock.unlock();
  batch->bytes.clear();
  batch->adopted.reset();
  batch->fields.clear();
  batch->rows = 0;
  batch->last = false;
  batch->form = wanted_shared_.load(std::memory_order_relaxed);
  batch->prepared.clear();
  batch->prepared_fields.clear();
  return batch;
}

void CopyStream::Publish(Batch* batch) {
  {
    const std::lock_guard lock(mutex_);
    full_.push_back(batch);
  }
  filled_.notify_one();
}

void CopyStream::Finish(Batch* batch, Outcome outcome, pg_result* result,
                        std::exception_ptr failure) {
  batch->last = true;
  {
    const std::lock_guard lock(mutex_);
    end_ = {outcome, result};
    failure_ = std::move(failure);
    full_.push_back(batch);
  }
  filled_.notify_one();
}

void CopyStream::Read() {
  Batch* batch = TakeFree();
  if (batch == nullptr) return;
  try {
    while (true) {
      char* data = nullptr;
      // Rows that libpq holds already come without waiting; before the
      // thread waits for the server, the rows it has go to a reader that
      // waits for them.
      int size = PQgetCopyData(connection_, &data, 1);
      if (size == 0) {
        if (batch->rows != 0 && consumer_waiting_.load(std::memory_order_relaxed)) {
          Publish(batch);
          if ((batch = TakeFree()) == nullptr) return;
        }
        size = AwaitCopyData(connection_, &data, read_timeout_seconds_);
        if (size == kCopyTimedOut) return Finish(batch, Outcome::kTimedOut, nullptr, nullptr);
      }
      if (size == -2) return Finish(batch, Outcome::kBroken, nullptr, nullptr);
      if (size < 0) return Finish(batch, Outcome::kEnded, PQgetResult(connection_), nullptr);

      const bool adopt = static_cast<std::size_t>(size) > kLongestCopiedRow;
      if (adopt && batch->rows != 0) [[unlikely]] {
        Publish(batch);
        if ((batch = TakeFree()) == nullptr) {
          PQfreemem(data);
          return;
        }
      }
      std::size_t offset = 0;
      if (adopt) [[unlikely]] {
        batch->adopted.reset(data);
      } else {
        offset = batch->bytes.size();
        batch->bytes.append(data, static_cast<std::size_t>(size));
        PQfreemem(data);
      }
      char* const base = batch->base();
      if (!SplitCopyTextRow(base + offset, static_cast<std::size_t>(size), columns_, base,
                            batch->fields)) {
        batch->bytes.resize(offset);
        batch->adopted.reset();
        return Finish(batch, Outcome::kMalformedRow, nullptr, nullptr);
      }
      if (batch->form != Form::kNone) PrepareRow(*batch);
      ++batch->rows;
      if (adopt || batch->rows == kBatchRows || batch->bytes.size() >= kBatchBytes) {
        Publish(batch);
        if ((batch = TakeFree()) == nullptr) return;
      }
      if (stopping_.load(std::memory_order_relaxed)) return;
    }
  } catch (...) {
    // Out of memory for a row: the stream ends there, and the reader of the
    // rows gets the failure.
    Finish(batch, Outcome::kBroken, nullptr, std::current_exception());
  }
}

void CopyStream::PrepareRow(Batch& batch) {
  const CopyField* field = batch.fields.data() + batch.rows * columns_;
  for (std::size_t i = 0; i < columns_; ++i, ++field) {
    // Filled in place: a copy through the stack would cost a stalled load
    // per field.
    PreparedField& prepared = batch.prepared_fields.emplace_back();
    const std::size_t from = batch.prepared.size();
    prepared.offset = static_cast<std::uint32_t>(from);
    prepared.length = 0;
    prepared.content = XsdContent::Null();
    if (field->IsNull()) continue;
    const std::string_view text = field->TextIn(batch.base());
    // A long value is left to the read, which hands its text on in pieces
    // rather than hold it whole a second time.
    constexpr std::size_t kLongestPrepared = std::size_t{1} << 20;
    if (text.size() > kLongestPrepared) [[unlikely]] {
      prepared.length = PreparedField::kUnprepared;
      continue;
    }
    const PostgresColumnType& type = column_types_[i];
    try {
      if (batch.form == Form::kXsd) {
        prepared.content = AppendPostgresXsdText(type.reading, text.data(), text.size(),
                                                 type.data_type, batch.prepared, scratch_);
      } else {
        AppendPostgresText(type.reading, text.data(), text.size(), batch.prepared, scratch_);
      }
    } catch (...) {
      // The read meets the failure itself, where it would without the
      // thread.
      batch.prepared.Truncate(from);
      prepared.length = PreparedField::kUnprepared;
      continue;
    }
    // A batch holds at most one row beyond its bound in bytes; what would
    // not fit the offsets is left to the read.
    const std::size_t length = batch.prepared.size() - from;
    if (batch.prepared.size() >= PreparedField::kUnprepared) {
      batch.prepared.Truncate(from);
      prepared.length = PreparedField::kUnprepared;
    } else {
      prepared.length = static_cast<std::uint32_t>(length);
    }
  }
}

bool CopyStream::Next() {
  if (current_ != nullptr && ++row_ < current_->rows) {
    row_fields_ += columns_;
    row_prepared_ += columns_;
    return true;
  }
  while (true) {
    std::unique_lock lock(mutex_);
    if (current_ != nullptr) {
      free_.push_back(current_);
      current_ = nullptr;
      lock.unlock();
      freed_.notify_one();
      lock.lock();
    }
    if (ended_) return false;
    if (full_.empty()) {
      consumer_waiting_.store(true, std::memory_order_relaxed);
      filled_.wait(lock, [this] { return !full_.empty(); });
      consumer_waiting_.store(false, std::memory_order_relaxed);
    }
    current_ = full_.front();
    full_.pop_front();
    if (current_->last) {
      ended_ = true;
      if (failure_) std::rethrow_exception(failure_);
    }
    if (current_->rows != 0) {
      row_ = 0;
      row_fields_ = current_->fields.data();
      row_prepared_ = current_->prepared_fields.data();
      return true;
    }
  }
}

CopyStream::End CopyStream::TakeEnd() {
  if (thread_.joinable()) thread_.join();
  return std::exchange(end_, End{Outcome::kEnded, nullptr});
}

}  // namespace vornet
