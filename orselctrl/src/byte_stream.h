// Sequential big-endian writing and bounds-checked reading of byte buffers.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "device/big_endian.h"

namespace orsel::vdrive {

class ByteWriter {
 public:
  void U8(uint8_t value) { bytes_.push_back(value); }
  void U32(uint32_t value) { PutBigEndian32(Grow(4), value); }
  void U64(uint64_t value) { PutBigEndian64(Grow(8), value); }
  void I64(int64_t value) { U64(static_cast<uint64_t>(value)); }
  void Bytes(std::span<const uint8_t> data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }
  void Text(const std::string& text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }

  std::vector<uint8_t>& Buffer() { return bytes_; }

 private:
  uint8_t* Grow(std::size_t count) {
    bytes_.resize(bytes_.size() + count);
    return bytes_.data() + bytes_.size() - count;
  }

  std::vector<uint8_t> bytes_;
};

// Every read fails (answers false) once the data runs out; nothing is read past it.
class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}

  bool U8(uint8_t& value) {
    const uint8_t* p = Take(1);
    if (p != nullptr) value = *p;
    return p != nullptr;
  }
  bool U32(uint32_t& value) {
    const uint8_t* p = Take(4);
    if (p != nullptr) value = GetBigEndian32(p);
    return p != nullptr;
  }
  bool U64(uint64_t& value) {
    const uint8_t* p = Take(8);
    if (p != nullptr) value = GetBigEndian64(p);
    return p != nullptr;
  }
  bool I64(int64_t& value) {
    uint64_t raw = 0;
    if (!U64(raw)) return false;
    value = static_cast<int64_t>(raw);
    return true;
  }
  bool Bytes(std::size_t count, std::span<const uint8_t>& out) {
    const uint8_t* p = Take(count);
    if (p != nullptr) out = std::span<const uint8_t>(p, count);
    return p != nullptr;
  }
  bool Text(std::size_t count, std::string& out) {
    const uint8_t* p = Take(count);
    if (p != nullptr) out.assign(p, p + count);
    return p != nullptr;
  }

  bool AtEnd() const { return position_ == data_.size(); }

 private:
  const uint8_t* Take(std::size_t count) {
    if (data_.size() - position_ < count) return nullptr;
    const uint8_t* p = data_.data() + position_;
    position_ += count;
    return p;
  }

  std::span<const uint8_t> data_;
  std::size_t position_ = 0;
};

}  // namespace orsel::vdrive
