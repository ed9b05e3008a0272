// Maximum-likelihood parameter generation of 2000 frames, 25 and 40 static
// dimensions, three windows, with and without global variance; beside it
// the same banded normal equations solved with Eigen's SimplicialLDLT
// (natural ordering) and SPTK's mlpg program on the same means and
// variances (its process start included). Then the streaming generator's
// Update per frame at delays 5, 10 and 20 for 25 dimensions.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <Eigen/Sparse>

#include "benchmark/benchmark.h"
#include "engine/hmm/core/delta_window_set.h"
#include "engine/hmm/core/gv_model.h"
#include "engine/hmm/parameter_generator/ml_parameter_generator.h"
#include "engine/hmm/parameter_generator/rls_ml_parameter_stream.h"

// Times maximum-likelihood parameter generation three ways on identical seeded data: Mlpg runs the
// batch generator on a prepared workspace, EigenLdlt factorises and solves prebuilt normal
// equations per dimension, and SptkMlpg spawns the external mlpg program on a temporary file.
// StreamingUpdate then times one AddPdf plus Update per frame of the streaming generator. Pdfs
// supplies the means and variances, and Workspace turns them into a sized, buffer-backed
// MlpgWorkspace holding precisions. environ is declared so posix_spawn can hand the child this
// process's environment.
extern char** environ;

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

constexpr int kFrames = 2000;
constexpr int kWindows = 3;
// Static, delta and acceleration windows; the same coefficients SptkMlpg passes with its two -d
// options.
const char kWindowText[] = "1 1\n3 -0.5 0 0.5\n3 1 -2 1\n";

// Random smooth means and variances of T frames, D = 3 M values each.
struct Pdfs {
  // Frame-major layout, frame t, window w, dimension d at t * 3m + w * m + d, so m = 25 gives 2000
  // * 75 = 150000 values per array.
  explicit Pdfs(int m) : dimension(m), means(kFrames * 3 * m),
                         variances(kFrames * 3 * m) {
    // Seeding with m makes the data reproducible and identical across the four benchmarks at the
    // same dimension.
    std::mt19937 rng(m);
    std::uniform_real_distribution<float> mean(-1.0f, 1.0f);
    // The lower bound 0.05 caps every precision at 20.
    std::uniform_real_distribution<float> variance(0.05f, 1.0f);
    for (size_t i = 0; i < means.size(); ++i) {
      means[i] = mean(rng);
      variances[i] = variance(rng);
    }
  }
  int dimension;
  std::vector<float> means;
  std::vector<float> variances;
};

struct Workspace {
  Workspace(const Pdfs& pdfs, bool with_gv)
      : windows(DeltaWindowSet::Create(kWindowText)), gv(pdfs.dimension) {
    const int m = pdfs.dimension;
    for (int d = 0; d < m; ++d) {
      // Every dimension gets the same global-variance statistics.
      gv.set_mean(d, 0.3);
      gv.set_variance(d, 10.0);
    }
    ws.windows = windows.get();
    ws.frames = kFrames;
    ws.static_dimension = m;
    ws.values_per_frame = kWindows * m;
    // RequiredSize is followed by reading ws.float_count, which sizes the buffer that Assign then
    // receives.
    ws.RequiredSize(kFrames, ws.values_per_frame, m, with_gv);
    buffer.assign(ws.float_count, 0.0f);
    // The GV model is handed over only when GV is on; otherwise null.
    ws.Assign(buffer.data(), with_gv ? &gv : nullptr);
    ws.gv.weight = 1.0f;
    ws.gv.max_iterations = 25;
    for (size_t i = 0; i < pdfs.means.size(); ++i) {
      ws.matrices.means[i] = pdfs.means[i];
      // The workspace takes precisions, the reciprocals of the variances.
      ws.matrices.precisions[i] = 1.0f / pdfs.variances[i];
    }
  }
  std::unique_ptr<DeltaWindowSet> windows;
  GvModel gv;
  MlpgWorkspace ws;
  std::vector<float> buffer;
};

void Mlpg(benchmark::State& state) {
  const Pdfs pdfs(static_cast<int>(state.range(0)));
  const bool with_gv = state.range(1) != 0;
  Workspace w(pdfs, with_gv);
  for (auto _ : state) {
    MlParameterGenerator::Generate(&w.ws, with_gv, false, nullptr);
    benchmark::DoNotOptimize(w.ws.output[0]);
  }
  state.SetLabel(with_gv ? "gv" : "plain");
}
// Each pair is (static dimension, GV flag).
BENCHMARK(Mlpg)->Args({25, 0})->Args({25, 1})->Args({40, 0})->Args({40, 1})
    ->Unit(benchmark::kMillisecond);

// (A'UA) c = A'U mu of every dimension, assembled once; each iteration
// factorises and solves all of them.
void EigenLdlt(benchmark::State& state) {
  const Pdfs pdfs(static_cast<int>(state.range(0)));
  const int m = pdfs.dimension;
  const auto windows = DeltaWindowSet::Create(kWindowText);
  std::vector<Eigen::SparseMatrix<float>> matrices(m);
  std::vector<Eigen::VectorXf> rhs(m, Eigen::VectorXf::Zero(kFrames));
  for (int d = 0; d < m; ++d) {
    std::vector<Eigen::Triplet<float>> entries;
    for (int t = 0; t < kFrames; ++t) {
      for (int w = 0; w < kWindows; ++w) {
        // Same layout as Pdfs, e.g. t = 1, w = 2, d = 0, m = 25 gives 75 + 50 = 125.
        const int i = t * kWindows * m + w * m + d;
        const float u = 1.0f / pdfs.variances[i];
        // Row (t, w) of the window matrix holds coefficient(w, k) at column t + k; columns outside
        // 0..kFrames-1 are dropped, so edge rows are shorter.
        for (int k = windows->left(w); k <= windows->right(w); ++k) {
          if (t + k < 0 || t + k >= kFrames) continue;
          const float a = windows->coefficient(w, k);
          rhs[d][t + k] += a * u * pdfs.means[i];
          for (int l = windows->left(w); l <= windows->right(w); ++l) {
            if (t + l < 0 || t + l >= kFrames) continue;
            // Each row adds its weighted outer product at (t + k, t + l); setFromTriplets sums the
            // duplicate positions into one entry.
            entries.emplace_back(t + k, t + l,
                                 a * u * windows->coefficient(w, l));
          }
        }
      }
    }
    matrices[d].resize(kFrames, kFrames);
    matrices[d].setFromTriplets(entries.begin(), entries.end());
  }
  // Natural ordering applies no fill-reducing permutation, so the banded matrix is factored in
  // frame order.
  Eigen::SimplicialLDLT<Eigen::SparseMatrix<float>, Eigen::Lower,
                        Eigen::NaturalOrdering<int>>
      solver;
  for (auto _ : state) {
    for (int d = 0; d < m; ++d) {
      // compute inside the loop, so each iteration times factorisation as well as the solve.
      solver.compute(matrices[d]);
      Eigen::VectorXf c = solver.solve(rhs[d]);
      benchmark::DoNotOptimize(c.data());
    }
  }
}
BENCHMARK(EigenLdlt)->Arg(25)->Arg(40)->Unit(benchmark::kMillisecond);

// SPTK's mlpg over a file of (means, variances) frames, output discarded.
void SptkMlpg(benchmark::State& state) {
  const Pdfs pdfs(static_cast<int>(state.range(0)));
  const int m = pdfs.dimension;
  // mkstemp overwrites the XXXXXX in place, so path then names the created file passed as mlpg's
  // input.
  char path[] = "/tmp/lyrra_bench_mlpg_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) {
    state.SkipWithError("no temporary file");
    return;
  }
  FILE* file = fdopen(fd, "wb");
  // Per frame, all 3m means and then all 3m variances, as raw floats.
  for (int t = 0; t < kFrames; ++t) {
    const size_t at = static_cast<size_t>(t) * kWindows * m;
    fwrite(&pdfs.means[at], sizeof(float), kWindows * m, file);
    fwrite(&pdfs.variances[at], sizeof(float), kWindows * m, file);
  }
  fclose(file);
  // mlpg takes the order, one less than the dimension, e.g. 24 for 25.
  const std::string order = std::to_string(m - 1);
  std::vector<std::string> args = {"/usr/libexec/sptk/bin/mlpg", "-m", order,
                                   "-d", "-0.5", "0", "0.5", "-d", "1", "-2",
                                   "1", path};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output is opened on /dev/null, discarding the generated parameters.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null",
                                   O_WRONLY, 0);
  // Every iteration spawns and waits for a whole process, so its start-up is timed; UseRealTime is
  // needed because the work happens outside this process's CPU time.
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) !=
        0) {
      state.SkipWithError("mlpg not available");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
  // The temporary file is removed only after the loop.
  unlink(path);
}
BENCHMARK(SptkMlpg)->Arg(25)->Arg(40)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void StreamingUpdate(benchmark::State& state) {
  const int delay = static_cast<int>(state.range(0));
  const int m = 25;
  const Pdfs pdfs(m);
  const auto windows = DeltaWindowSet::Create(kWindowText);
  RlsMlParameterStream stream;
  stream.windows = windows.get();
  // 3m values per frame, m static, with the benchmark's delay.
  stream.Initialize(kWindows * m, m, delay, nullptr);
  std::vector<RlsPdf> frames(kFrames, RlsPdf(kWindows * m));
  for (int t = 0; t < kFrames; ++t) {
    for (int i = 0; i < kWindows * m; ++i) {
      const size_t at = static_cast<size_t>(t) * kWindows * m + i;
      // Each RlsPdf entry pairs a mean with its precision.
      frames[t][i] = {pdfs.means[at], 1.0f / pdfs.variances[at]};
    }
  }
  int t = 0;
  for (auto _ : state) {
    stream.AddPdf(frames[t]);
    RlsMlParameterGenerator::Update(&stream, false, false, nullptr);
    benchmark::DoNotOptimize(stream.output[0]);
    // Wrapping modulo kFrames lets the loop run any number of iterations over the 2000 frames.
    t = (t + 1) % kFrames;
  }
}
BENCHMARK(StreamingUpdate)->Arg(5)->Arg(10)->Arg(20)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
