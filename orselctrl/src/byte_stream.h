// Sequential big-endian writing and bounds-checked reading of byte buffers.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "byte_order.h"

namespace orsel::vdrive {

// Appends fields to one growing buffer with no padding, tags or lengths between them. ByteReader
// must therefore take the same fields in the same order, and must learn the length of a Text or
// Bytes field from elsewhere.
class ByteWriter {
 public:
  void U8(uint8_t value) { bytes_.push_back(value); }
  void U32(uint32_t value) { PutBigEndian(Grow(4), value); }
  void U64(uint64_t value) { PutBigEndian(Grow(8), value); }
  // The sign travels as two's complement: -1 is written as eight 0xFF bytes, and ByteReader::I64
  // casts them back.
  void I64(int64_t value) { U64(static_cast<uint64_t>(value)); }
  void Bytes(std::span<const uint8_t> data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }
  void Text(const std::string& text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }

  std::vector<uint8_t>& Buffer() { return bytes_; }

 private:
  // The span points into the vector, so it must be filled before the next append, which may move
  // the storage.
  std::span<uint8_t> Grow(std::size_t count) {
    bytes_.resize(bytes_.size() + count);
    return std::span<uint8_t>(bytes_).last(count);
  }

  std::vector<uint8_t> bytes_;
};

// Every read fails (answers false) once the data runs out; nothing is read past it.
class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}

  bool U8(uint8_t& value) { return TakeNumber(1, value); }
  bool U32(uint32_t& value) { return TakeNumber(4, value); }
  bool U64(uint64_t& value) { return TakeNumber(8, value); }
  bool I64(int64_t& value) {
    uint64_t raw = 0;
    if (!U64(raw)) return false;
    value = static_cast<int64_t>(raw);
    return true;
  }
  // `out` is a view into the reader's data, not a copy, and must not outlive it.
  bool Bytes(std::size_t count, std::span<const uint8_t>& out) { return Take(count, out); }
  bool Text(std::size_t count, std::string& out) {
    std::span<const uint8_t> bytes;
    if (!Take(count, bytes)) return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
  }

  bool AtEnd() const { return position_ == data_.size(); }

 private:
  bool Take(std::size_t count, std::span<const uint8_t>& out) {
    // Written as a subtraction because position_ never exceeds the size, while position_ + count
    // could wrap for a huge count. On failure neither the position nor `out` changes.
    if (data_.size() - position_ < count) return false;
    out = data_.subspan(position_, count);
    position_ += count;
    return true;
  }

  // `width` must be at most 8 and fit Value, as the cast drops higher bytes.
  template <class Value>
  bool TakeNumber(std::size_t width, Value& value) {
    std::span<const uint8_t> bytes;
    if (!Take(width, bytes)) return false;
    value = static_cast<Value>(GetBigEndian(bytes));
    return true;
  }

  std::span<const uint8_t> data_;
  std::size_t position_ = 0;
};

}  // namespace orsel::vdrive
