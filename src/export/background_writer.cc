/*
 * Collects bytes in fixed buffers and lets a second thread write them to the sink, so the caller
 * waits only when no buffer is free. A buffer is the current one, queued, being written or free,
 * and the mutex guards the passing between them. The sink's first error is kept and rethrown from
 * each later HandOver. Flush must come before destruction, which drops what is still queued.
 */
#include "vornet/export/background_writer.h"

#include <algorithm>

#include "export/quiet_thread.h"

namespace vornet {

BackgroundWriter::BackgroundWriter(ByteSink& out) : out_(out) {
  current_ = &buffers_[0];
  for (std::size_t i = 1; i < kBuffers; ++i) free_[free_count_++] = &buffers_[i];
  thread_ = StartQuietThread([this] { Run(); });
}

BackgroundWriter::~BackgroundWriter() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_one();
  thread_.join();
}

void BackgroundWriter::Write(const char* data, std::size_t size) {
  while (size > 0) {
    if (current_->size == kBufferBytes) HandOver(false);
    const std::size_t count = std::min(size, kBufferBytes - current_->size);
    std::copy_n(data, count, current_->bytes.get() + current_->size);
    current_->size += count;
    data += count;
    size -= count;
  }
}

void BackgroundWriter::Flush() { HandOver(true); }

void BackgroundWriter::HandOver(bool wait_for_all) {
  std::unique_lock lock(mutex_);
  if (current_->size > 0 && error_ == nullptr) {
    // The queue is a ring: with 4 buffers, first 3 and length 2, the next slot is (3 + 2) % 4 = 1.
    queue_[(queue_first_ + queue_length_) % kBuffers] = current_;
    ++queue_length_;
    queued_.notify_one();
    // The thread gives every buffer back, written or, after an error, not,
    // so a free one always comes.
    freed_.wait(lock, [this] { return free_count_ > 0; });
    current_ = free_[--free_count_];
  }
  current_->size = 0;
  // All but the current buffer being free means that nothing is queued or being written.
  if (wait_for_all) freed_.wait(lock, [this] { return free_count_ == kBuffers - 1; });
  if (error_ != nullptr) std::rethrow_exception(error_);
}

void BackgroundWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    queued_.wait(lock, [this] { return queue_length_ > 0 || stopping_; });
    if (stopping_) return;
    Buffer* const buffer = queue_[queue_first_];
    queue_first_ = (queue_first_ + 1) % kBuffers;
    --queue_length_;
    if (error_ == nullptr) {
      // The sink is called unlocked, so the caller can go on filling and queueing meanwhile.
      lock.unlock();
      std::exception_ptr error;
      try {
        out_.Write(buffer->bytes.get(), buffer->size);
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      error_ = error;
    }
    free_[free_count_++] = buffer;
    freed_.notify_one();
  }
}

}  // namespace vornet
