// Standard PDF pool loads at three sizes: a cepstral pool of 5 states x N
// PDFs x 75 dimensions, a duration pool of 5 states x N PDFs and a log-F0
// pool of 5 states x N PDFs x 3 dimensions, read from memory and from a
// stdio file. Time per PDF should stay flat as N grows; each load is
// checked against the pool it was saved from.

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "benchmark/benchmark.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "engine/hmm/pdf_pools/standard_pdf_pool.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

// Times loading of standard PDF pools that were saved once before timing. RandomPool and
// RandomF0Pool build seeded pools of kStates states, SaveToBytes serialises the one matching the
// form, and the bytes are served from memory or through a stdio file. One untimed load is compared
// value by value with its source through SamePool, and any mismatch skips the benchmark. Each
// timed iteration rewinds the resource and loads a new pool. Counters report bytes per second and
// time per PDF, for every form and backing at 100, 400 and 1600 PDFs per state.
constexpr uint32_t kStates = 5;

enum class Form { kCepstra, kDuration, kLogF0 };

// Values per PDF for each form; duration PDFs hold one.
uint32_t Dimension(Form form) {
  switch (form) {
    case Form::kCepstra:
      return 75;
    case Form::kDuration:
      return 1;
    case Form::kLogF0:
      return 3;
  }
  // Only reached for a value outside the enum.
  return 0;
}

StandardPdfPool RandomPool(uint32_t pdfs, uint32_t dimension) {
  // Fixed seed, so equal arguments give equal pools, and RandomF0Pool's Gaussians match
  // RandomPool(pdfs, 3).
  std::mt19937 rng(7);
  std::normal_distribution<float> normal(0, 1);
  StandardPdfPool pool;
  pool.dimension = dimension;
  pool.pdfs.assign(kStates, std::vector<Gaussian>(pdfs, Gaussian(dimension)));
  for (auto& state : pool.pdfs) {
    for (Gaussian& gaussian : state) {
      for (GaussianPair& pair : gaussian) {
        pair.mean = normal(rng);
        // The exponential of a normal draw keeps every variance positive.
        pair.variance = std::exp(normal(rng));
      }
    }
  }
  return pool;
}

StandardF0PdfPool RandomF0Pool(uint32_t pdfs) {
  const StandardPdfPool source = RandomPool(pdfs, Dimension(Form::kLogF0));
  StandardF0PdfPool pool;
  pool.dimension = source.dimension;
  pool.records.resize(kStates);
  for (uint32_t s = 0; s < kStates; ++s) {
    for (uint32_t p = 0; p < pdfs; ++p) {
      StandardF0Pdf record;
      record.gaussian = source.pdfs[s][p];
      // Every third PDF, p = 0, 3, 6 and so on, is unvoiced with weight 0; the rest have weight 1.
      record.voiced = p % 3 != 0;
      record.voiced_weight = record.voiced ? 1.0f : 0.0f;
      pool.records[s].push_back(record);
    }
  }
  return pool;
}

bool SamePairs(const Gaussian& a, const Gaussian& b) {
  if (a.size() != b.size()) return false;
  for (size_t d = 0; d < a.size(); ++d) {
    // Exact float comparison: any change to a mean or variance through save and load counts as a
    // difference.
    if (a[d].mean != b[d].mean || a[d].variance != b[d].variance) return false;
  }
  return true;
}

bool SamePool(const StandardPdfPool& a, const StandardPdfPool& b) {
  if (a.dimension != b.dimension || a.pdfs.size() != b.pdfs.size()) {
    return false;
  }
  for (size_t s = 0; s < a.pdfs.size(); ++s) {
    if (a.pdfs[s].size() != b.pdfs[s].size()) return false;
    for (size_t p = 0; p < a.pdfs[s].size(); ++p) {
      if (!SamePairs(a.pdfs[s][p], b.pdfs[s][p])) return false;
    }
  }
  return true;
}

bool SamePool(const StandardF0PdfPool& a, const StandardF0PdfPool& b) {
  if (a.dimension != b.dimension || a.records.size() != b.records.size()) {
    return false;
  }
  for (size_t s = 0; s < a.records.size(); ++s) {
    if (a.records[s].size() != b.records[s].size()) return false;
    for (size_t p = 0; p < a.records[s].size(); ++p) {
      const StandardF0Pdf& x = a.records[s][p];
      const StandardF0Pdf& y = b.records[s][p];
      // Only the Gaussian and the voiced flag are compared, not voiced_weight.
      if (!SamePairs(x.gaussian, y.gaussian) || x.voiced != y.voiced) {
        return false;
      }
    }
  }
  return true;
}

// Saves a random pool of the form, then loads it back once per iteration.
template <Form kForm, bool kStdio>
void BM_LoadStandardPool(benchmark::State& state) {
  const uint32_t pdfs = static_cast<uint32_t>(state.range(0));
  // The duration flag goes to both Save and Load, so save and load agree on the form.
  const bool duration = kForm == Form::kDuration;
  const StandardPdfPool source = RandomPool(pdfs, Dimension(kForm));
  // Both sources are built before timing; only the one matching kForm is saved and compared.
  const StandardF0PdfPool f0_source = RandomF0Pool(pdfs);
  const std::string bytes = SaveToBytes([&](FileResource* out) {
    return kForm == Form::kLogF0 ? f0_source.Save(out, kStates)
                                 : source.Save(out, kStates, duration);
  });
  std::unique_ptr<FileResource> resource;
  if (kStdio) {
    // The stdio backing puts the same bytes behind a file, so both backings read identical data.
    resource = StdioResourceOver(bytes);
  } else {
    resource = std::make_unique<MemoryFileResource>(bytes);
  }
  // Checked once, outside the timed loop.
  resource->Rewind();
  bool same = false;
  if (kForm == Form::kLogF0) {
    StandardF0PdfPool pool;
    // The F0 load always passes false for the duration argument.
    same = pool.Load(resource.get(), kStates, false) &&
           SamePool(pool, f0_source);
  } else {
    StandardPdfPool pool;
    same = pool.Load(resource.get(), kStates, duration) &&
           SamePool(pool, source);
  }
  if (!same) {
    state.SkipWithError("loaded pool differs from the saved one");
    return;
  }
  for (auto _ : state) {
    // Rewinding first makes every load read from the start of the bytes.
    resource->Rewind();
    bool loaded = false;
    if (kForm == Form::kLogF0) {
      // The pool is constructed and destroyed inside each iteration, so both are timed with the
      // load.
      StandardF0PdfPool pool;
      loaded = pool.Load(resource.get(), kStates, false);
    } else {
      StandardPdfPool pool;
      loaded = pool.Load(resource.get(), kStates, duration);
    }
    benchmark::DoNotOptimize(loaded);
  }
  // Total bytes read, turned into a throughput figure by the library.
  state.SetBytesProcessed(state.iterations() * bytes.size());
  // The rate flag divides by elapsed time and the invert flag flips it into time per PDF, e.g. 5
  // states × 400 PDFs gives 2000 PDFs per iteration.
  state.counters["ns_per_pdf"] = benchmark::Counter(
      static_cast<double>(state.iterations() * kStates * pdfs),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Registers one form and backing at three pool sizes, reported in milliseconds.
#define LYRRA_POOL_BENCH(form, stdio)                                   \
  BENCHMARK_TEMPLATE(BM_LoadStandardPool, form, stdio)                  \
      ->Arg(100)                                                        \
      ->Arg(400)                                                        \
      ->Arg(1600)                                                       \
      ->Unit(benchmark::kMillisecond)
LYRRA_POOL_BENCH(Form::kCepstra, false);
LYRRA_POOL_BENCH(Form::kCepstra, true);
LYRRA_POOL_BENCH(Form::kDuration, false);
LYRRA_POOL_BENCH(Form::kDuration, true);
LYRRA_POOL_BENCH(Form::kLogF0, false);
LYRRA_POOL_BENCH(Form::kLogF0, true);
#undef LYRRA_POOL_BENCH

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
