#include "export/parallel_gzip_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "export/quiet_thread.h"

namespace vornet {
namespace {

// What zlib writes for its gzip wrapper at the default level on Unix: no
// name, no time, OS 3. A stream of one block is then GzipEncoder's to the
// byte.
constexpr unsigned char kHeader[] = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3};
// Raw deflate (no wrapper: the header and trailer are written here), with
// the window and memory of GzipEncoder's stream.
constexpr int kRawWindowBits = -15;
constexpr int kMemoryLevel = 8;
// deflateBound counts no flush marker; a sync flush adds an empty stored
// block and a few bits.
constexpr std::size_t kFlushBytes = 16;

void PutLittleEndian(std::uint32_t value, unsigned char* to) {
  for (int i = 0; i < 4; ++i) to[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

// One thread's deflate stream, reset for every block.
class ParallelGzipEncoder::Deflater {
 public:
  Deflater() {
    if (deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kRawWindowBits, kMemoryLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
      throw std::bad_alloc();
    }
  }
  ~Deflater() { deflateEnd(&stream_); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  void Compress(Block& block) {
    deflateReset(&stream_);
    auto* const input = reinterpret_cast<Bytef*>(block.input.get());
    if (block.dictionary > 0) {
      deflateSetDictionary(&stream_, input, static_cast<uInt>(block.dictionary));
    }
    stream_.next_in = input + block.dictionary;
    stream_.avail_in = static_cast<uInt>(block.size);
    const std::size_t bound = deflateBound(&stream_, static_cast<uLong>(block.size)) + kFlushBytes;
    if (block.room < bound) Grow(block, bound, 0);
    // The last block ends the deflate stream; the others end at a byte
    // boundary, with nothing held back, so that the next block's data follows.
    const int flush = block.last ? Z_FINISH : Z_SYNC_FLUSH;
    std::size_t produced = 0;
    for (;;) {
      stream_.next_out = block.output.get() + produced;
      stream_.avail_out = static_cast<uInt>(block.room - produced);
      const int result = deflate(&stream_, flush);
      if (result == Z_STREAM_ERROR) throw std::logic_error("deflate stream in a bad state");
      produced = block.room - stream_.avail_out;
      if (block.last ? result == Z_STREAM_END : stream_.avail_out != 0) break;
      Grow(block, block.room * 2, produced);
    }
    block.compressed = produced;
    block.crc = crc32(0, input + block.dictionary, static_cast<uInt>(block.size));
  }

 private:
  // Gives the block room for size bytes, keeping the first kept.
  static void Grow(Block& block, std::size_t size, std::size_t kept) {
    std::unique_ptr<unsigned char[]> bigger(new unsigned char[size]);
    if (kept > 0) std::memcpy(bigger.get(), block.output.get(), kept);
    block.output = std::move(bigger);
    block.room = size;
  }

  z_stream stream_{};
};

ParallelGzipEncoder::ParallelGzipEncoder(unsigned threads)
    : threads_(threads), blocks_(std::size_t{2} * threads) {}

ParallelGzipEncoder::~ParallelGzipEncoder() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_all();
  for (std::thread& thread : threads_running_) thread.join();
}

void ParallelGzipEncoder::Add(const char* bytes, std::size_t length, ByteSink& out) {
  while (length > 0) {
    Block& block = BlockOf(filling_);
    const std::size_t count = std::min(length, kBlockBytes - block.size);
    std::memcpy(block.input.get() + block.dictionary + block.size, bytes, count);
    block.size += count;
    bytes += count;
    length -= count;
    if (block.size == kBlockBytes) Submit(false, out);
  }
}

void ParallelGzipEncoder::Finish(ByteSink& out) {
  Submit(true, out);
  while (written_ < filling_) HandOn(true, out);
  unsigned char trailer[8];
  PutLittleEndian(static_cast<std::uint32_t>(crc_), trailer);
  PutLittleEndian(length_, trailer + 4);
  out.Write(reinterpret_cast<const char*>(trailer), sizeof trailer);
}

void ParallelGzipEncoder::Submit(bool last, ByteSink& out) {
  Block& block = BlockOf(filling_);
  block.last = last;
  if (last && filling_ == 0) {
    // One block: no thread to start or wait for.
    Deflater().Compress(block);
    filling_ = 1;
    Write(block, out);
    written_ = 1;
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    block.done = false;
    block.error = nullptr;
    ++filling_;
    if (threads_running_.size() < threads_) {
      threads_running_.push_back(StartQuietThread([this] { Run(); }));
    }
  }
  queued_.notify_one();
  HandOn(false, out);
  if (last) return;
  while (filling_ - written_ >= blocks_.size()) HandOn(true, out);
  // The previous block is full and its slot not yet reused: its last bytes
  // are the next block's dictionary.
  const Block& previous = BlockOf(filling_ - 1);
  Block& next = BlockOf(filling_);
  std::memcpy(next.input.get(),
              previous.input.get() + previous.dictionary + previous.size - kDictionaryBytes,
              kDictionaryBytes);
  next.dictionary = kDictionaryBytes;
  next.size = 0;
}

void ParallelGzipEncoder::HandOn(bool wait, ByteSink& out) {
  while (written_ < filling_) {
    Block& block = BlockOf(written_);
    {
      std::unique_lock lock(mutex_);
      if (!block.done) {
        if (!wait) return;
        done_.wait(lock, [&block] { return block.done; });
      }
    }
    if (block.error != nullptr) std::rethrow_exception(block.error);
    Write(block, out);
    ++written_;
    wait = false;
  }
}

void ParallelGzipEncoder::Write(const Block& block, ByteSink& out) {
  if (!header_written_) {
    out.Write(reinterpret_cast<const char*>(kHeader), sizeof kHeader);
    header_written_ = true;
  }
  out.Write(reinterpret_cast<const char*>(block.output.get()), block.compressed);
  crc_ = crc32_combine(crc_, block.crc, static_cast<z_off_t>(block.size));
  length_ += static_cast<std::uint32_t>(block.size);
}

void ParallelGzipEncoder::Run() {
  std::unique_ptr<Deflater> deflater;
  std::unique_lock lock(mutex_);
  for (;;) {
    queued_.wait(lock, [this] { return stopping_ || compressed_ < filling_; });
    if (stopping_) return;
    Block& block = BlockOf(compressed_++);
    lock.unlock();
    try {
      if (deflater == nullptr) deflater = std::make_unique<Deflater>();
      deflater->Compress(block);
    } catch (...) {
      block.error = std::current_exception();
    }
    lock.lock();
    block.done = true;
    done_.notify_one();
  }
}

}  // namespace vornet
