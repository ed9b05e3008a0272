// MD5 throughput over 64 MiB fed in 1 MiB pieces, as the data-file loader
// digests fetched files, beside OpenSSL's MD5 on the same data.

#include <openssl/evp.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "benchmark/benchmark.h"
#include "portable/compat/md5.h"

namespace {

// Generates 64 MiB of pseudo-random bytes once, then digests them in 1 MiB pieces per iteration
// with the project's MD5 and with OpenSSL's EVP interface, reporting bytes per second. A separate
// single-iteration benchmark hashes a shorter, odd-length prefix with both and skips with an error
// if the digests differ.
const size_t kTotal = 64 << 20;
const size_t kPiece = 1 << 20;

const std::vector<uint8_t>& Data() {
  static const std::vector<uint8_t>* data = [] {
    auto* d = new std::vector<uint8_t>(kTotal);
    // A linear congruential step with a fixed seed; only the top byte is kept because the low bits
    // of such a generator repeat with short periods.
    uint32_t x = 12345;
    for (uint8_t& b : *d) {
      x = x * 1103515245 + 12345;
      b = static_cast<uint8_t>(x >> 24);
    }
    return d;
  }();
  return *data;
}

void BM_LyrraMD5(benchmark::State& state) {
  const std::vector<uint8_t>& data = Data();
  for (auto _ : state) {
    // A fresh context each iteration, so every iteration digests the full 64 MiB from the start.
    MD5Context context;
    MD5Init(&context);
    for (size_t pos = 0; pos < kTotal; pos += kPiece) {
      MD5Update(&context, data.data() + pos, kPiece);
    }
    benchmark::DoNotOptimize(MD5Final(&context));
  }
  state.SetBytesProcessed(state.iterations() * kTotal);
}
BENCHMARK(BM_LyrraMD5)->Unit(benchmark::kMillisecond);

void BM_OpenSslMD5(benchmark::State& state) {
  const std::vector<uint8_t>& data = Data();
  // Allocated once; EVP_DigestInit_ex resets it at the start of each iteration.
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  for (auto _ : state) {
    EVP_DigestInit_ex(context, EVP_md5(), nullptr);
    for (size_t pos = 0; pos < kTotal; pos += kPiece) {
      EVP_DigestUpdate(context, data.data() + pos, kPiece);
    }
    EVP_DigestFinal_ex(context, digest, &size);
    benchmark::DoNotOptimize(digest);
  }
  EVP_MD_CTX_free(context);
  state.SetBytesProcessed(state.iterations() * kTotal);
}
BENCHMARK(BM_OpenSslMD5)->Unit(benchmark::kMillisecond);

// Both must give the same digest, or the comparison means nothing.
void BM_DigestsAgree(benchmark::State& state) {
  const std::vector<uint8_t>& data = Data();
  uint8_t ours[kMD5DigestSize];
  unsigned char theirs[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  for (auto _ : state) {
    // kPiece + 13 bytes leaves 13 bytes past the last 64-byte block, so the partial-block and
    // padding path is compared too.
    MD5Hash(data.data(), kPiece + 13, ours);
    EVP_Digest(data.data(), kPiece + 13, theirs, &size, EVP_md5(), nullptr);
  }
  // The check runs after the loop, on the digests of its one iteration.
  if (size != kMD5DigestSize || memcmp(ours, theirs, size) != 0) {
    state.SkipWithError("digests differ");
  }
}
BENCHMARK(BM_DigestsAgree)->Iterations(1);

}  // namespace
