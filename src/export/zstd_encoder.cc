#include "export/zstd_encoder.h"

#include <zstd.h>
#include <zstd_errors.h>

#include <new>
#include <optional>
#include <string>

#include "vornet/export/export_error.h"
#include "export/quiet_thread.h"
#include "vornet/runtime/runtime_errors.h"

namespace vornet {
namespace {

constexpr int kJobBytes = 2 << 20;

// A zstd result that is an error, raised.
std::size_t Checked(std::size_t result) {
  if (ZSTD_isError(result)) {
    if (ZSTD_getErrorCode(result) == ZSTD_error_memory_allocation) throw std::bad_alloc();
    throw ExportError(kDeviceIoError,
                      std::string("the zstd compressor failed: ") + ZSTD_getErrorName(result),
                      ErrorCategory::kIo);
  }
  return result;
}

}  // namespace

ZstdEncoder::ZstdEncoder(unsigned threads)
    : context_(ZSTD_createCCtx()), buffer_(ZSTD_CStreamOutSize()) {
  if (context_ == nullptr) throw std::bad_alloc();
  try {
    Checked(ZSTD_CCtx_setParameter(context_, ZSTD_c_checksumFlag, 1));
    if (threads > 1) {
      Checked(ZSTD_CCtx_setParameter(context_, ZSTD_c_nbWorkers, static_cast<int>(threads)));
      // Jobs of 2 MiB rather than the level's 8: the workers' buffers are
      // what the memory of the export grows by.
      Checked(ZSTD_CCtx_setParameter(context_, ZSTD_c_jobSize, kJobBytes));
    }
  } catch (...) {
    ZSTD_freeCCtx(context_);
    throw;
  }
}

ZstdEncoder::~ZstdEncoder() { ZSTD_freeCCtx(context_); }

void ZstdEncoder::Add(const char* bytes, std::size_t length, ByteSink& out) {
  Run(bytes, length, ZSTD_e_continue, out);
}

void ZstdEncoder::Finish(ByteSink& out) { Run(nullptr, 0, ZSTD_e_end, out); }

void ZstdEncoder::Run(const char* bytes, std::size_t length, int directive, ByteSink& out) {
  ZSTD_inBuffer input{bytes, length, 0};
  // The workers start with the stream's first call, and take its signal mask.
  std::optional<ProcessSignalsBlocked> quiet;
  if (!started_) quiet.emplace();
  started_ = true;
  for (;;) {
    ZSTD_outBuffer output{buffer_.data(), buffer_.size(), 0};
    const std::size_t left = Checked(
        ZSTD_compressStream2(context_, &output, &input, static_cast<ZSTD_EndDirective>(directive)));
    quiet.reset();
    if (output.pos > 0) out.Write(buffer_.data(), output.pos);
    if (directive == ZSTD_e_end ? left == 0 : input.pos == input.size) return;
  }
}

}  // namespace vornet
