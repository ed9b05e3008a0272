// The MD5 message digest (RFC 1321), computed incrementally.
//
//   MD5Context context;
//   MD5Init(&context);
//   MD5Update(&context, data, size);     // any number of times
//   const uint8_t* digest = MD5Final(&context);  // 16 bytes
//
// MD5 is used here as a corruption check of fetched data files, not for
// security.

#ifndef PORTABLE_COMPAT_MD5_H_
#define PORTABLE_COMPAT_MD5_H_

#include <cstddef>
#include <cstdint>
#include <string>

struct MD5Context;

// Describes one digest kind.
struct DigestOps {
  void (*init)(MD5Context* context);
  void (*update)(MD5Context* context, const void* data, size_t length);
  const uint8_t* (*final)(MD5Context* context);
  const uint8_t* (*hash)(const void* data, size_t length, uint8_t* digest);
  int size;
};

static const int kMD5DigestSize = 16;

struct MD5Context {
  const DigestOps* ops;
  uint64_t count;   // bytes given so far
  uint8_t buf[64];  // the incomplete block; the digest after MD5Final
  uint32_t state[4];
};

void MD5Init(MD5Context* context);
void MD5Update(MD5Context* context, const void* data, size_t length);
// Pads, finishes and returns the 16 digest bytes, held in the context until
// it is initialised again or destroyed.
const uint8_t* MD5Final(MD5Context* context);
// Digests one buffer into digest (16 bytes); returns digest.
const uint8_t* MD5Hash(const void* data, size_t length, uint8_t* digest);
// The 16 digest bytes as 32 lowercase hex digits.
std::string MD5DigestHex(const uint8_t* digest);
// The digest of bytes in hex.
std::string MD5HexHash(const std::string& bytes);

#endif  // PORTABLE_COMPAT_MD5_H_
