/*
 * Runs one script against a single module instance on the main loop, with the main-loop thread
 * standing in for the page. RunHost first checks the script, the file-system directory and the WAV
 * file, then installs two callbacks in the host config: replies are recorded in a shared Observed
 * and written out at once, and audio buffers are appended to the WAV and counted. Each step then
 * posts a message, sleeps, or runs the loop until a reply prefix or quiet audio shows up or the
 * step's deadline passes. Shutdown drains the loop around destroying the instance, and a single
 * "error" reply turns an otherwise good run into kHostModuleError.
 */
#include "tools/lyrra_host/host_runner.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>

#include "plugin/cm/main_loop.h"
#include "plugin/cm/module.h"
#include "plugin/cm/var.h"
#include "tools/lyrra_host/host_script.h"
#include "tools/lyrra_host/wav_writer.h"

namespace lyrra_host {

namespace {

using Clock = cm::MainLoop::Clock;

// Buffers of silence after which #drain holds.
constexpr int kQuietBuffers = 3;
// With no buffer for this long the audio is stopped, which is quiet too.
constexpr auto kNoAudioQuiet = std::chrono::milliseconds(300);

// Creates every prefix of `path` that ends just before a '/', then the whole path; an existing one
// is accepted. The search starts at 1 so that a leading '/' does not yield an empty prefix: "/a/b"
// makes "/a", then "/a/b". An empty path creates nothing and returns true.
bool MakeDirectories(const std::string& path) {
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string prefix = path.substr(0, slash);
    if (!prefix.empty() && mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) {
      return false;
    }
    if (slash == std::string::npos) return true;
  }
}

// Partial writes resume at `done`, and an EINTR retries the write. Any other error, or a zero-byte
// write, drops the rest of the text without reporting it.
void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += n;
  }
}

// What the host has seen of the module's output.
struct Observed {
  // Every reply in order of arrival; `claimed` grows with it, so index i of both refers to the
  // same reply.
  std::vector<std::string> replies;
  std::vector<bool> claimed;  // taken by a #wait
  // Set by a reply that is exactly "error"; RunHost turns a kHostOk status into kHostModuleError
  // at the end.
  bool error_reply = false;
  // Written on the audio thread.
  std::atomic<int64_t> buffers{0};
  // Consecutive all-zero buffers; a buffer with any sound resets it to 0.
  std::atomic<int64_t> quiet_buffers{0};
  // Steady-clock time of the latest buffer; it stays 0 until the first buffer, so #drain counts
  // the audio as stopped before any buffer has come.
  std::atomic<int64_t> last_buffer_ns{0};
};

}  // namespace

// Items are split at commas and each item at its first '=', so a value may hold '=': "p=/d,q=/e=x"
// gives (p, /d) and (q, /e=x). An empty value is kept. An empty key, or an empty item as in
// "a=b,,c=d", fails. Empty text adds nothing and returns true, and pairs parsed before a failure
// stay in `map`.
bool ParseUrlMap(const std::string& text,
                 std::vector<std::pair<std::string, std::string>>* map) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(start, end - start);
    const size_t equals = item.find('=');
    if (equals == std::string::npos || equals == 0) return false;
    map->emplace_back(item.substr(0, equals), item.substr(equals + 1));
    start = end + 1;
  }
  return true;
}

// Every usage error returns before the module exists, so a bad script or output file starts
// nothing.
int RunHost(const HostOptions& options) {
  std::vector<ScriptStep> steps;
  std::string error;
  if (!ParseScript(options.script, &steps, &error)) {
    std::fprintf(stderr, "lyrra_host: %s\n", error.c_str());
    return kHostUsageError;
  }
  if (!options.file_system.empty() && !MakeDirectories(options.file_system)) {
    std::fprintf(stderr, "lyrra_host: cannot create %s\n",
                 options.file_system.c_str());
    return kHostUsageError;
  }
  // Lives to the end of the process: the audio thread may still write when
  // the module ends the process itself.
  static WavWriter* wav = new WavWriter;
  if (!options.wav_path.empty() && !wav->Open(options.wav_path, &error)) {
    std::fprintf(stderr, "lyrra_host: %s\n", error.c_str());
    return kHostUsageError;
  }
  // Like `wav`, it is not deleted here; the callbacks name both statics directly rather than
  // capturing them.
  static Observed* observed = new Observed;

  cm::MainLoop& loop = cm::MainLoop::Get();
  loop.BindToCurrentThread();
  cm::HostConfig& config = cm::GetHostConfig();
  config.file_system_root = options.file_system;
  config.url_prefixes = options.url_prefixes;
  config.faults = options.faults;
  config.audio_speed = options.audio_speed;
  const int reply_fd = options.reply_fd;
  // Writes lines such as "3 8192 end:7": the reply's 1-based index, then the frames the WAV writer
  // reports so far.
  config.on_reply = [reply_fd](int32_t, const std::string& reply) {
    observed->replies.push_back(reply);
    observed->claimed.push_back(false);
    if (reply == "error") observed->error_reply = true;
    // One write per line, at once: nothing is left to flush at exit.
    WriteAll(reply_fd, std::to_string(observed->replies.size()) + " " +
                           std::to_string(wav->frames()) + " " + reply + "\n");
  };
  config.on_audio = [](const int16_t* samples, int frames) {
    wav->Append(samples, frames);
    // Samples are interleaved stereo, so 2 * frames values are checked, and a single non-zero
    // sample makes the buffer loud.
    const bool quiet = std::all_of(samples, samples + 2 * frames,
                                   [](int16_t s) { return s == 0; });
    observed->quiet_buffers = quiet ? observed->quiet_buffers + 1 : 0;
    ++observed->buffers;
    observed->last_buffer_ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(
            Clock::now().time_since_epoch())
            .count();
  };

  std::unique_ptr<cm::Module> module(cm::CreateModule());
  std::unique_ptr<cm::Instance> instance(module->CreateInstance(1));
  instance->Init(0, nullptr, nullptr);
  // Runs the work Init queued before the first step is handled.
  loop.RunUntilIdle();

  int status = kHostOk;
  for (const ScriptStep& step : steps) {
    // A step's ms of -1 (no number given) takes options.timeout_ms; #sleep always has its own.
    const int64_t ms = step.ms >= 0 ? step.ms : options.timeout_ms;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    // Remaining steps are skipped, but the shutdown below still runs.
    if (step.kind == ScriptStep::kQuit) break;
    if (step.kind == ScriptStep::kMessage) {
      cm::Instance* target = instance.get();
      const std::string text = step.text;
      // Completions already queued run first; those the message starts wait
      // for the next directive, as the page's next message would.
      auto handled = std::make_shared<bool>(false);
      // `handled` is shared because the task can outlive this step: if the deadline passes first,
      // it stays queued and runs at shutdown. A message that misses its deadline does not fail the
      // run.
      loop.PostTask([target, text, handled] {
        target->HandleMessage(cm::Var(text));
        *handled = true;
      });
      loop.RunUntil([handled] { return *handled; }, deadline);
    } else if (step.kind == ScriptStep::kSleep) {
      loop.RunFor(std::chrono::milliseconds(ms));
    } else if (step.kind == ScriptStep::kWait) {
      // Takes the oldest unclaimed reply that starts with the prefix, so two "#wait idle" steps
      // need two "idle" replies. A reply shorter than the prefix compares unequal.
      auto claimed = [&step] {
        for (size_t i = 0; i < observed->replies.size(); ++i) {
          if (!observed->claimed[i] &&
              observed->replies[i].compare(0, step.text.size(), step.text) == 0) {
            observed->claimed[i] = true;
            return true;
          }
        }
        return false;
      };
      if (!loop.RunUntil(claimed, deadline)) {
        std::fprintf(stderr, "lyrra_host: line %d: #wait %s timed out\n",
                     step.line, step.text.c_str());
        status = kHostTimeout;
        break;
      }
    } else if (step.kind == ScriptStep::kDrain) {
      // Snapshot of the buffer count, so three quiet buffers must arrive after the #drain starts;
      // earlier silence does not count.
      const int64_t start_buffers = observed->buffers;
      auto quiet = [start_buffers] {
        const int64_t now_ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(
                Clock::now().time_since_epoch())
                .count();
        const bool stopped = now_ns - observed->last_buffer_ns >
                             std::chrono::nanoseconds(kNoAudioQuiet).count();
        return stopped || (observed->buffers - start_buffers >= kQuietBuffers &&
                           observed->quiet_buffers >= kQuietBuffers);
      };
      // The check needs time to pass, not tasks: poll.
      while (!quiet() && Clock::now() < deadline) {
        // Each 5 ms slice also runs any tasks due, so replies keep arriving while #drain waits.
        loop.RunFor(std::chrono::milliseconds(5));
      }
      // Checked again because the loop above also ends when the deadline passes.
      if (!quiet()) {
        std::fprintf(stderr, "lyrra_host: line %d: #drain timed out\n", step.line);
        status = kHostTimeout;
        break;
      }
    }
  }
  // Queued tasks run before the instance is destroyed; the second drain below delivers what its
  // shutdown posted.
  loop.RunUntilIdle();
  instance.reset();
  // Replies the audio thread sent before it stopped.
  loop.RunUntilIdle();
  module.reset();
  std::fflush(stdout);
  // A timeout keeps its status even when an "error" reply was also seen.
  if (status == kHostOk && observed->error_reply) status = kHostModuleError;
  return status;
}

}  // namespace lyrra_host
