// Hand-built binary wire form, for feeding parsers encodings that generated
// serialisers never write (unpacked where they pack, mixed, unknown values).

#ifndef GEN2_ARCH_TESTING_WIRE_BYTES_H_
#define GEN2_ARCH_TESTING_WIRE_BYTES_H_

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

namespace speech {
namespace lyrra {

// Builds protobuf binary records by hand into one string. Each public call appends one record and
// returns the builder, so chained calls lay records out in wire order.
class WireBytes {
 public:
  WireBytes& Varint(int field, uint64_t value) {
    Tag(field, 0);
    PutVarint(value);
    return *this;
  }
  WireBytes& Fixed32(int field, float value) {
    Tag(field, 5);
    PutFloat(value);
    return *this;
  }
  WireBytes& Delimited(int field, std::string_view payload) {
    Tag(field, 2);
    PutVarint(payload.size());
    bytes_.append(payload);
    return *this;
  }
  // Encodes the values in a separate builder, then wraps them as one length-delimited record; an
  // empty list gives a zero-length record.
  WireBytes& PackedFloats(int field, std::initializer_list<float> values) {
    WireBytes payload;
    for (float v : values) payload.PutFloat(v);
    return Delimited(field, payload.str());
  }
  WireBytes& PackedVarints(int field, std::initializer_list<uint64_t> values) {
    WireBytes payload;
    for (uint64_t v : values) payload.PutVarint(v);
    return Delimited(field, payload.str());
  }
  // Writes only the tag, with wire type 4.
  WireBytes& EndGroup(int field) {
    Tag(field, 4);
    return *this;
  }

  const std::string& str() const { return bytes_; }

 private:
  void Tag(int field, int wire_type) {
    // The key is the field number shifted left three bits, combined with the wire type; field 3
    // with type 2 gives 26.
    PutVarint((static_cast<uint64_t>(field) << 3) | wire_type);
  }
  void PutVarint(uint64_t value) {
    // This is a base-128 varint: seven bits at a time, low bits first, with the high bit set on
    // every byte but the last. For example, 300 gives 0xAC 0x02.
    while (value >= 0x80) {
      bytes_.push_back(static_cast<char>((value & 0x7F) | 0x80));
      value >>= 7;
    }
    bytes_.push_back(static_cast<char>(value));
  }
  void PutFloat(float value) {
    uint32_t bits;
    // memcpy takes the float's bit pattern without breaking aliasing rules. The bytes then go out
    // least significant first, as fixed32 requires, whatever the host's byte order.
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i) {
      bytes_.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
    }
  }

  std::string bytes_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // GEN2_ARCH_TESTING_WIRE_BYTES_H_
