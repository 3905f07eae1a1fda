// BackgroundWriter is a ByteSink that writes what it is given on to another
// ByteSink from a thread of its own, so that the work behind that sink (the
// system's writes, compression) runs beside the work that produces the
// bytes, and reaches it in large pieces. The bytes are copied into a few
// buffers of fixed size that are reused, so memory stays the same however
// long the document; a producer that gets a whole buffer ahead waits for one
// to come free.
//
// The other sink's error reaches the producer at the next hand-over: raised
// by the Write that finds its buffer full, or by Flush. From the first error
// on, nothing more is written on and every hand-over raises that error again.
#ifndef VORNET_EXPORT_BACKGROUND_WRITER_H_
#define VORNET_EXPORT_BACKGROUND_WRITER_H_

#include <array>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "vornet/runtime/sink.h"
#include "vornet/vornet_export.h"

namespace vornet {

class VORNET_API BackgroundWriter final : public ByteSink {
 public:
  // Starts the thread, with the process's signals blocked
  // (StartQuietThread).
  explicit BackgroundWriter(ByteSink& out);

  // Stops the thread and joins it; bytes handed over but not yet written
  // are dropped, as a failed export drops them.
  ~BackgroundWriter() override;

  // Copies the bytes; hands a buffer over whenever one is full.
  void Write(const char* data, std::size_t size) override;

  // Writes on everything given so far and waits until out has taken it;
  // raises out's error. Afterwards out may be used on the calling thread.
  void Flush();

 private:
  // Bytes per buffer and how many buffers: large writes cost the system
  // less than many small ones, and either side may run a buffer or two
  // ahead of the other.
  static constexpr std::size_t kBufferBytes = std::size_t{1} << 20;
  static constexpr std::size_t kBuffers = 4;

  struct Buffer {
    std::unique_ptr<char[]> bytes = std::make_unique<char[]>(kBufferBytes);
    std::size_t size = 0;
  };

  // The producer's side: queues the current buffer, if it holds anything,
  // and takes a free one, waiting for it; with wait_for_all, waits until
  // every queued buffer is written. Raises out's error.
  void HandOver(bool wait_for_all);
  // The thread's side: writes queued buffers on until the destructor stops it.
  void Run();

  ByteSink& out_;
  std::array<Buffer, kBuffers> buffers_;
  Buffer* current_ = nullptr;  // the producer's; the others are queued or free

  std::mutex mutex_;
  std::condition_variable queued_;  // the thread waits for a buffer to write
  std::condition_variable freed_;   // the producer waits for a buffer to fill
  // Buffers to write, oldest first, as a ring; and the free ones.
  std::array<Buffer*, kBuffers> queue_{};
  std::size_t queue_first_ = 0;
  std::size_t queue_length_ = 0;
  std::array<Buffer*, kBuffers> free_{};
  std::size_t free_count_ = 0;
  std::exception_ptr error_;  // out's first error
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace vornet

#endif  // VORNET_EXPORT_BACKGROUND_WRITER_H_
