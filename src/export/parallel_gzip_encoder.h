// ParallelGzipEncoder compresses a byte stream into one gzip stream on
// several threads: the stream is cut into blocks of 1 MiB, each deflated on
// its own with the last 32 KiB of the block before it as its dictionary and
// ended at a byte boundary (a sync flush), so that the blocks' deflate data
// joined in order is one deflate stream; the CRC-32s of the blocks are
// combined for the one trailer. Any gzip reader reads it, and `gzip -l`
// gives its true size. The output depends on the bytes alone, not on the
// threads or their timing; a stream of one block is byte for byte what
// GzipEncoder writes.
//
// Memory is bounded: a fixed number of blocks (twice the threads) is in
// flight, and a producer that gets that far ahead waits for the oldest to be
// written. Compressed blocks are handed on, in order, on the thread that
// adds (Add, Finish). A thread starts for each block queued until all are
// running (a stream of one block is compressed on the calling thread, with
// none), with the process's signals blocked; the destructor stops and joins
// them, dropping blocks in flight.
#ifndef VORNET_EXPORT_PARALLEL_GZIP_ENCODER_H_
#define VORNET_EXPORT_PARALLEL_GZIP_ENCODER_H_

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "vornet/export/stream_encoder.h"

namespace vornet {

class ParallelGzipEncoder final : public StreamEncoder {
 public:
  // threads from 2 up; raises std::bad_alloc.
  explicit ParallelGzipEncoder(unsigned threads);
  ~ParallelGzipEncoder() override;

  // Raise what out raises, std::bad_alloc, and std::system_error when the
  // system gives no thread.
  void Add(const char* bytes, std::size_t length, ByteSink& out) override;
  void Finish(ByteSink& out) override;

  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

 private:
  static constexpr std::size_t kDictionaryBytes = std::size_t{32} << 10;

  struct Block {
    // The dictionary (the previous block's last bytes), then the block.
    // Left unset until used: a short stream touches only the blocks it fills.
    std::unique_ptr<char[]> input{new char[kDictionaryBytes + kBlockBytes]};
    std::size_t dictionary = 0;
    std::size_t size = 0;
    bool last = false;
    bool done = false;  // compressed; the producer's once more
    // Room for the compressed block, left unset too: only the bytes that
    // deflate writes are touched.
    std::unique_ptr<unsigned char[]> output;
    std::size_t room = 0;
    std::size_t compressed = 0;
    unsigned long crc = 0;
    std::exception_ptr error;
  };
  class Deflater;

  Block& BlockOf(std::uint64_t sequence) { return blocks_[sequence % blocks_.size()]; }
  // Queues the block being filled, hands on what is ready and, unless it was
  // the last, starts the next block, waiting for its slot to come free.
  void Submit(bool last, ByteSink& out);
  // Hands on the compressed blocks at the front, in order; with wait, waits
  // for the oldest first. Raises a block's error.
  void HandOn(bool wait, ByteSink& out);
  void Write(const Block& block, ByteSink& out);
  // A thread's loop: compresses queued blocks until the destructor stops it.
  void Run();

  const unsigned threads_;
  std::vector<Block> blocks_;
  std::uint64_t filling_ = 0;     // the block being filled; those before are queued
  std::uint64_t compressed_ = 0;  // the next block a thread takes
  std::uint64_t written_ = 0;     // the oldest block not handed on
  bool header_written_ = false;
  unsigned long crc_ = 0;
  std::uint32_t length_ = 0;  // modulo 2^32, as the trailer holds it

  std::mutex mutex_;
  std::condition_variable queued_;  // threads wait for a block to compress
  std::condition_variable done_;    // the producer waits for the oldest block
  bool stopping_ = false;
  std::vector<std::thread> threads_running_;
};

}  // namespace vornet

#endif  // VORNET_EXPORT_PARALLEL_GZIP_ENCODER_H_
