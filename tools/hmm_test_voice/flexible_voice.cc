#include "tools/hmm_test_voice/flexible_voice.h"

#include <cstdint>
#include <cstring>

#include "tools/hmm_test_voice/synthetic_parameters.h"
#include "tools/hmm_test_voice/voice_file_writer.h"

namespace speech {
namespace lyrra {
namespace hmm_test_voice {
namespace {

const Sound kSounds[] = {Sound::kSilence, Sound::kA, Sound::kI, Sound::kU,
                         Sound::kFricative};

void AppendFloat(double value, std::string* out) {
  const float f = static_cast<float>(value);
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof(bits));
  AppendUint32(bits, out);
}

// One chain tree: node k asks whether the centre phone is phone k.
std::string ChainTree(const std::string& leaf_prefix) {
  const std::vector<std::string>& phones = TestPhones();
  const int count = static_cast<int>(phones.size());
  auto leaf = [&](int k) {
    return " \"" + leaf_prefix + std::to_string(k + 1) + "\"";
  };
  std::string text = "\n{\n";
  for (int k = 0; k + 1 < count; ++k) {
    // Children: no first, then yes.
    const std::string no =
        k + 2 < count ? " " + std::to_string(-(k + 1)) : leaf(count - 1);
    text += std::to_string(-k) + " C-" + phones[k] + no + leaf(k) + "\n";
  }
  return text + "}\n";
}

// The static values of phone k's PDF in a stream.
std::vector<double> StaticMeans(const std::string& stream, int k) {
  if (stream == "mcp") return MelCepstrum(kSounds[k]);
  if (stream == "me") return BandAperiodicities(kSounds[k]);
  return {LogF0Means(static_cast<int>(TestPhones().size()))[k]};
}

// A regular pool: D, S counts, then per state and PDF D means, D variances.
void AppendRegularPool(const std::string& stream, const VoiceOptions& options,
                       std::string* out) {
  const int phones = static_cast<int>(TestPhones().size());
  const size_t dimension = StaticMeans(stream, 0).size();
  AppendInt32(static_cast<int32_t>(dimension * options.window_count), out);
  for (int s = 0; s < options.states; ++s) AppendInt32(phones, out);
  for (int s = 0; s < options.states; ++s) {
    for (int k = 0; k < phones; ++k) {
      const std::vector<double> means = StaticMeans(stream, k);
      for (int w = 0; w < options.window_count; ++w) {
        for (double mean : means) AppendFloat(w == 0 ? mean : 0.0, out);
      }
      for (int w = 0; w < options.window_count; ++w) {
        for (size_t d = 0; d < dimension; ++d) {
          AppendFloat(0.01 / (w + 1) + 0.001 * s, out);
        }
      }
    }
  }
}

}  // namespace

const std::vector<std::string>& TestPhones() {
  static const std::vector<std::string>* const phones =
      new std::vector<std::string>{"sil", "a", "i", "u", "s"};
  return *phones;
}

std::vector<std::string> TestStreams(int voice_type) {
  if (voice_type == 0) return {"mcp", "lf0", "dur"};
  return {"mcp", "me", "lf0", "dur"};
}

std::string TreesText(const VoiceOptions& options) {
  std::string text = "<TREES>\n";
  for (const std::string& stream : TestStreams(options.voice_type)) {
    text += "<" + stream + ">\n";
    for (const std::string& phone : TestPhones()) {
      text += "QS C-" + phone + " { \"*-" + phone + "+*\" }\n";
    }
    const int trees = stream == "dur" ? 1 : options.states;
    for (int state = 0; state < trees; ++state) {
      const std::string number = std::to_string(state + 2);
      text += "{*}[" + number + "]" +
              ChainTree(stream + "_s" + number + "_");
    }
    text += "</" + stream + ">\n";
  }
  return text + "</TREES>\n";
}

std::string StandardModels(const VoiceOptions& options) {
  const int phones = static_cast<int>(TestPhones().size());
  std::string out = PaddedLine(OpeningTag("MODELS"));
  AppendInt32(options.states, &out);
  // Duration form: K, then per PDF the means of every state, then their
  // variances.
  AppendInt32(phones, &out);
  const std::vector<int> durations = Durations(phones * options.states);
  for (int k = 0; k < phones; ++k) {
    for (int s = 0; s < options.states; ++s) {
      AppendFloat(durations[k * options.states + s], &out);
    }
    for (int s = 0; s < options.states; ++s) AppendFloat(2.0 + s, &out);
  }
  AppendRegularPool("mcp", options, &out);
  if (options.voice_type != 0) AppendRegularPool("me", options, &out);
  // Log F0, per dimension: mean, variance, voiced and unvoiced weight.
  AppendInt32(options.window_count, &out);
  for (int s = 0; s < options.states; ++s) AppendInt32(phones, &out);
  for (int s = 0; s < options.states; ++s) {
    for (int k = 0; k < phones; ++k) {
      const bool voiced = kSounds[k] != Sound::kSilence &&
                          kSounds[k] != Sound::kFricative;
      for (int w = 0; w < options.window_count; ++w) {
        AppendFloat(w == 0 ? StaticMeans("lf0", k)[0] : 0.0, &out);
        AppendFloat(0.02 / (w + 1), &out);
        AppendFloat(voiced ? 1.0 : 0.0, &out);
        AppendFloat(voiced ? 0.0 : 1.0, &out);
      }
    }
  }
  return out + PaddedLine(ClosingTag("MODELS"));
}

BaseVoiceFile FlexibleVoice(const VoiceOptions& options) {
  BaseVoiceFile voice = BaseVoiceFile::Default(options.voice_type);
  for (BaseVoiceFile::Block& block : voice.windows) {
    block.body = WindowText(StandardWindows(options.window_count));
  }
  if (!options.global_variance) voice.global_variance.clear();
  voice.trees_and_models = TreesText(options) + StandardModels(options);
  return voice;
}

}  // namespace hmm_test_voice
}  // namespace lyrra
}  // namespace speech
