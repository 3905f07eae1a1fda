// FuzzInput hands out the bytes of one fuzzer input as the values a target
// decodes its calls from; once the bytes run out, every read gives zero or
// empty, so any input decodes to some finite sequence.
#ifndef VORNET_FUZZ_FUZZ_INPUT_H_
#define VORNET_FUZZ_FUZZ_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace vornet::fuzz {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return size_ == 0; }

  std::uint8_t Byte() {
    if (size_ == 0) return 0;
    --size_;
    return *data_++;
  }

  // A number in [0, limit), limit at most 256.
  unsigned Below(unsigned limit) { return Byte() % limit; }

  template <typename T>
  T Raw() {
    T value{};
    const std::size_t count = size_ < sizeof(T) ? size_ : sizeof(T);
    std::memcpy(&value, data_, count);
    data_ += count;
    size_ -= count;
    return value;
  }

  // A string of up to max_length bytes, its length read first.
  std::string Bytes(std::size_t max_length) {
    std::size_t length = Byte();
    if (length > max_length) length = max_length;
    if (length > size_) length = size_;
    std::string text(reinterpret_cast<const char*>(data_), length);
    data_ += length;
    size_ -= length;
    return text;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

}  // namespace vornet::fuzz

#endif  // VORNET_FUZZ_FUZZ_INPUT_H_
