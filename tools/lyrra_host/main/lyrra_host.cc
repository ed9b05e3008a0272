// lyrra_host: runs the module outside the browser. See README.md.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "base/flags.h"
#include "plugin/capsa/engine_factory.h"
#include "plugin/cm/host_config.h"
#include "plugin/testing/project_file_fake_engine.h"
#include "tools/lyrra_host/host_runner.h"

DEFINE_string(script, "", "script of page messages and host directives ('-': standard input)");
DEFINE_string(file_system, "", "directory of the persistent file system (created when missing)");
DEFINE_string(url_map, "", "PREFIX=DIR,...: URLs under PREFIX read files below DIR");
DEFINE_string(wav, "", "WAV file that receives the audio");
DEFINE_string(replies, "", "file for the replies; empty: standard output, the module's own output then going to standard error");
DEFINE_string(faults, "", "fault switches NAME[:PATTERN],... (see plugin/cm/host_config.h)");
DEFINE_double(audio_speed, 1.0, "audio runs this many times faster than real time; 0: no pause");
DEFINE_int64(timeout_ms, 10000, "default timeout of #wait and #drain");
DEFINE_bool(fake_engine, false, "speak with the test engine of plugin/testing");

int main(int argc, char** argv) {
  SetFlagUsage("Usage: lyrra_host --script=FILE [flags]");
  SetFlags(&argc, &argv, true);
  if (FLAGS_script.empty() || argc > 1) {
    ShowFlagUsage(false);
    return lyrra_host::kHostUsageError;
  }
  lyrra_host::HostOptions options;
  std::stringstream script;
  if (FLAGS_script == "-") {
    script << std::cin.rdbuf();
  } else {
    std::ifstream in(FLAGS_script, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "lyrra_host: cannot read %s\n", FLAGS_script.c_str());
      return lyrra_host::kHostUsageError;
    }
    script << in.rdbuf();
  }
  options.script = script.str();
  options.file_system = FLAGS_file_system;
  options.wav_path = FLAGS_wav;
  options.audio_speed = FLAGS_audio_speed;
  options.timeout_ms = FLAGS_timeout_ms;
  std::string error;
  if (!lyrra_host::ParseUrlMap(FLAGS_url_map, &options.url_prefixes) ||
      !cm::ParseFaults(FLAGS_faults, &options.faults, &error)) {
    std::fprintf(stderr, "lyrra_host: bad --url_map or --faults %s\n",
                 error.c_str());
    return lyrra_host::kHostUsageError;
  }
  if (FLAGS_replies.empty()) {
    // Standard output carries only the replies.
    options.reply_fd = dup(1);
    dup2(2, 1);
  } else {
    options.reply_fd =
        open(FLAGS_replies.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (options.reply_fd < 0) {
      std::fprintf(stderr, "lyrra_host: cannot create %s\n", FLAGS_replies.c_str());
      return lyrra_host::kHostUsageError;
    }
  }
  if (FLAGS_fake_engine) {
    speech_lyrra_vitrel_capsa::SetEngineFactory(
        &speech_lyrra_vitrel_capsa::CreateProjectFileFakeEngine);
  }
  return lyrra_host::RunHost(options);
}
