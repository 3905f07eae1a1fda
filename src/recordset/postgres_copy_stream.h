// CopyStream reads the rows of a COPY OUT stream on a thread of its own, so
// that libpq's reading of the socket and the splitting of rows (the server's
// side of the work, as far as the client goes) run while the rows already
// read are exported. Rows pass in batches through a fixed set of buffers:
// memory stays bounded whatever the size of the result, and a slow reader
// holds the server back through the socket as it would without the thread.
//
// The thread also prepares what the recordset's reads of a field append, in
// the form that the reads last asked for (Want): the standard text or the
// XML Schema form of each column's type, from the same functions as the
// reads (postgres_types.h). A read finds it ready, or works from the field's
// text as without the thread; a field whose preparing raised is left for the
// read, which then raises in its place.
//
// While the thread runs, nothing else may use the connection. It stops
// after the stream's end, which TakeEnd tells, or when Stop asks it to;
// either way the connection is then the caller's again.
#ifndef VORNET_RECORDSET_POSTGRES_COPY_STREAM_H_
#define VORNET_RECORDSET_POSTGRES_COPY_STREAM_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "recordset/postgres_copy_row.h"
#include "recordset/postgres_types.h"
#include "vornet/runtime/text_buffer.h"
#include "vornet/runtime/xsd_conversion.h"

struct pg_conn;
struct pg_result;

namespace vornet {

// What the thread prepares of each field besides its text. Outside the
// class, with the prepared field, so that postgres_recordset.h can name both
// without this header.
enum class CopyForm : std::uint8_t {
  kNone,
  kText,  // AppendPostgresText's
  kXsd,   // AppendPostgresXsdText's for the column's own data type
};
// A prepared field: its text in the batch's prepared text, and for kXsd
// what was written; length kUnprepared for a field left to the read.
struct CopyPreparedField {
  static constexpr std::uint32_t kUnprepared = 0xFFFFFFFF;
  std::uint32_t offset;
  std::uint32_t length;
  XsdContent content;
};

class CopyStream {
 public:
  using Form = CopyForm;
  using PreparedField = CopyPreparedField;

  // How the stream ended.
  enum class Outcome {
    kEnded,         // the statement's result tells whether it succeeded
    kBroken,        // libpq could not go on reading (PQerrorMessage says why)
    kMalformedRow,  // a row did not hold the statement's columns
    kTimedOut,      // the server sent nothing for the read timeout
  };
  struct End {
    Outcome outcome;
    pg_result* result;  // for kEnded: the caller's to clear
  };

  // Starts reading a connection in the COPY OUT state whose rows hold a
  // field of each of `columns`; a wait for the server longer than
  // read_timeout_seconds (0: none) ends the stream with kTimedOut. The
  // thread blocks every signal, so that handlers run where they ran before.
  // Raises std::system_error when the thread cannot start, leaving the
  // connection as it was.
  CopyStream(pg_conn* connection, std::vector<PostgresColumnType> columns,
             std::int32_t read_timeout_seconds = 0);
  // Stops the reading (Stop) and waits for the thread.
  ~CopyStream();
  CopyStream(const CopyStream&) = delete;
  CopyStream& operator=(const CopyStream&) = delete;

  // Moves to the next row; false at the end of the stream. Raises what the
  // reading raised on the thread (an allocation that failed).
  bool Next();

  // The current row's fields, for an index below the column count, after
  // Next returned true.
  bool IsNull(std::size_t index) const { return row_fields_[index].IsNull(); }
  std::string_view Text(std::size_t index) const {
    return row_fields_[index].TextIn(current_->base());
  }

  // The current row's field as prepared in that form, or null.
  const PreparedField* Prepared(std::size_t index, Form form) const {
    if (current_->form != form) return nullptr;
    const PreparedField& field = row_prepared_[index];
    return field.length == PreparedField::kUnprepared ? nullptr : &field;
  }
  std::u16string_view PreparedText(const PreparedField& field) const {
    return current_->prepared.view().substr(field.offset, field.length);
  }

  // Asks the thread to prepare the rows it has yet to read in that form.
  void Want(Form form) {
    if (form == wanted_) return;
    wanted_ = form;
    wanted_shared_.store(form, std::memory_order_relaxed);
  }

  // After Next returned false: how the stream ended. The thread is done.
  End TakeEnd();

  // Stops the reading where it stands and waits for the thread; what the
  // server still sends stays on the connection, for the caller to read or
  // to cancel. A thread that waits for the server waits for its next row.
  void Stop();

 private:
  struct FreeCopyData {
    void operator()(char* data) const;
  };
  struct Batch {
    std::string bytes;  // the rows, one after another
    // A long row, alone in its batch, stays in the buffer libpq gave it.
    std::unique_ptr<char, FreeCopyData> adopted;
    char* base() { return adopted != nullptr ? adopted.get() : bytes.data(); }
    std::vector<CopyField> fields;
    std::size_t rows = 0;
    bool last = false;  // the stream ended after these rows
    Form form = Form::kNone;
    TextBuffer prepared;
    std::vector<PreparedField> prepared_fields;
  };

  void Read();
  // Prepares the row just split into the batch, in the batch's form.
  void PrepareRow(Batch& batch);
  // The next batch to fill, or null when stopped.
  Batch* TakeFree();
  void Publish(Batch* batch);
  void Finish(Batch* batch, Outcome outcome, pg_result* result, std::exception_ptr failure);

  pg_conn* const connection_;
  const std::int32_t read_timeout_seconds_;
  const std::vector<PostgresColumnType> column_types_;
  const std::size_t columns_;
  std::vector<std::uint8_t> scratch_;  // the thread's room for decoded bytes
  std::vector<std::unique_ptr<Batch>> batches_;

  std::mutex mutex_;
  std::condition_variable filled_;  // a batch was published
  std::condition_variable freed_;   // a batch was handed back, or Stop
  std::vector<Batch*> free_;
  std::deque<Batch*> full_;
  std::atomic<bool> stopping_{false};  // set under the lock, read without
  End end_{Outcome::kEnded, nullptr};
  std::exception_ptr failure_;
  // Whether the reader of the rows waits for a batch: the thread then hands
  // over what it has rather than wait for the server to fill the batch.
  std::atomic<bool> consumer_waiting_{false};
  // The form the reads asked for last: the reader's own copy, and the one
  // the thread reads as it starts a batch.
  Form wanted_ = Form::kNone;
  std::atomic<Form> wanted_shared_{Form::kNone};

  // The reader's side.
  Batch* current_ = nullptr;
  std::size_t row_ = 0;
  const CopyField* row_fields_ = nullptr;
  const PreparedField* row_prepared_ = nullptr;
  bool ended_ = false;

  std::thread thread_;
};

}  // namespace vornet

#endif  // VORNET_RECORDSET_POSTGRES_COPY_STREAM_H_
