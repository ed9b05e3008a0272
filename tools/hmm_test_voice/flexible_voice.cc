/*
 * Builds the flexible voice: text trees and the binary standard MODELS from the synthetic
 * parameters. PoolOf is where every PDF comes from; StandardModels and the compressed pools both
 * read it. Phone k's leaves name PDF k + 1 in TestPhones order. FlexibleVoice starts from
 * BaseVoiceFile::Default and then adjusts the rate, the windows and the GV section before it sets
 * trees_and_models.
 */
#include "tools/hmm_test_voice/flexible_voice.h"

#include <cstdint>

#include "tools/hmm_test_voice/synthetic_parameters.h"
#include "tools/hmm_test_voice/voice_file_writer.h"

namespace speech {
namespace lyrra {
namespace hmm_test_voice {
namespace {

// A question about the neighbours of phone "a" (k = 1): when it holds,
// "a" takes the leaf of phone `leaf`.
struct NeighbourSplit {
  // A null question means no split node and no extra QS line.
  const char* question = nullptr;  // none
  int leaf = 0;
};

// One chain tree: node k asks whether the centre phone is phone k.
std::string ChainTree(const std::string& leaf_prefix,
                      const NeighbourSplit& split) {
  const std::vector<std::string>& phones = TestPhones();
  const int count = static_cast<int>(phones.size());
  auto leaf = [&](int k) {
    // Example: prefix "mcp_s2_" with k = 1 gives "mcp_s2_2".
    return " \"" + leaf_prefix + std::to_string(k + 1) + "\"";
  };
  // With 5 phones, questions use nodes 0 to -3, so the split node is -4.
  const std::string split_node = std::to_string(-(count - 1));
  std::string text = "\n{\n";
  for (int k = 0; k + 1 < count; ++k) {
    // Children: no first, then yes.
    const std::string no =
        k + 2 < count ? " " + std::to_string(-(k + 1)) : leaf(count - 1);
    const std::string yes =
        k == 1 && split.question != nullptr ? " " + split_node : leaf(k);
    text += std::to_string(-k) + " C-" + phones[k] + no + yes + "\n";
  }
  if (split.question != nullptr) {
    // The no child keeps "a"'s own leaf, and the yes child takes the leaf of split.leaf.
    text += split_node + " " + split.question + leaf(1) + leaf(split.leaf) +
            "\n";
  }
  return text + "}\n";
}

void AppendPairs(const std::vector<std::pair<float, float>>& pdf,
                 std::string* out) {
  // All means of the PDF come first, then all its variances.
  for (const auto& pair : pdf) AppendFloat(pair.first, out);
  for (const auto& pair : pdf) AppendFloat(pair.second, out);
}

}  // namespace

const std::vector<std::string>& TestPhones() {
  // The vector is never freed, so the returned reference stays valid. Its order fixes the PDF
  // numbers.
  static const std::vector<std::string>* const phones =
      new std::vector<std::string>{"sil", "a", "i", "u", "s"};
  return *phones;
}

std::vector<std::string> TestStreams(int voice_type) {
  if (voice_type == 0) return {"mcp", "lf0", "dur"};
  return {"mcp", "me", "lf0", "dur"};
}

TestPool PoolOf(const std::string& stream, const VoiceOptions& options) {
  const int phones = static_cast<int>(TestPhones().size());
  TestPool pool;
  pool.pdfs.resize(options.states);
  if (stream == "dur") {
    pool.dimension = 1;
    // Durations holds phones * states values; phone k's states are consecutive at k * states + s.
    // The variance is 2 + s, so 2.0 in state 0.
    const std::vector<int> durations = Durations(phones * options.states);
    for (int s = 0; s < options.states; ++s) {
      for (int k = 0; k < phones; ++k) {
        pool.pdfs[s].push_back(
            {{static_cast<float>(durations[k * options.states + s]),
              2.0f + s}});
      }
    }
    return pool;
  }
  // The static count is taken from sound 0, so StaticMeans must return the same length for every
  // sound.
  const size_t statics =
      StaticMeans(stream, 0, options.mel_cepstrum_order, BandsOf(options))
          .size();
  // Example: order 44 gives 45 statics and, with 3 windows, dimension 135.
  pool.dimension = static_cast<int>(statics) * options.window_count;
  if (stream == "lf0") pool.voiced.resize(options.states);
  for (int s = 0; s < options.states; ++s) {
    for (int k = 0; k < phones; ++k) {
      std::vector<double> means = StaticMeans(
          stream, k, options.mel_cepstrum_order, BandsOf(options));
      if (stream == "mcp") {
        // Coefficient 0 is left unscaled.
        for (size_t d = 1; d < means.size(); ++d) {
          means[d] *= options.spectral_scale;
        }
      }
      std::vector<std::pair<float, float>> pdf;
      for (int w = 0; w < options.window_count; ++w) {
        for (size_t d = 0; d < statics; ++d) {
          // For mcp with w = 1 and s = 2 the variance is 0.005 + 0.002 = 0.007. The log-F0
          // variance does not depend on the state.
          const double variance =
              stream == "lf0" ? 0.02 / (w + 1) : 0.01 / (w + 1) + 0.001 * s;
          // Window-major layout: window w, static d sits at w * statics + d. Only window 0 has
          // nonzero means.
          pdf.push_back({static_cast<float>(w == 0 ? means[d] : 0.0),
                         static_cast<float>(variance)});
        }
      }
      pool.pdfs[s].push_back(pdf);
      if (stream == "lf0") {
        // Indexed by phone position, so PhoneSounds must list sounds in TestPhones order.
        const Sound sound = PhoneSounds()[k];
        pool.voiced[s].push_back(sound != Sound::kSilence &&
                                 sound != Sound::kFricative);
      }
    }
  }
  return pool;
}

std::string TreesText(const VoiceOptions& options) {
  std::string text = "<TREES>\n";
  for (const std::string& stream : TestStreams(options.voice_type)) {
    text += "<" + stream + ">\n";
    for (const std::string& phone : TestPhones()) {
      // One centre-phone question per phone, repeated in every stream block.
      text += "QS C-" + phone + " { \"*-" + phone + "+*\" }\n";
    }
    NeighbourSplit split;
    if (options.neighbour_questions && stream == "dur") {
      text += "QS L-sil { \"*^sil-*\" }\n";
      split = {"L-sil", 2};
    } else if (options.neighbour_questions && stream == "mcp") {
      text += "QS R-u { \"*+u=*\" }\n";
      split = {"R-u", 3};
    }
    // The duration tree is numbered [2]; other streams number states 2 to states + 1.
    const int trees = stream == "dur" ? 1 : options.states;
    for (int state = 0; state < trees; ++state) {
      const std::string number = std::to_string(state + 2);
      text += "{*}[" + number + "]" +
              ChainTree(stream + "_s" + number + "_", split);
    }
    text += "</" + stream + ">\n";
  }
  return text + "</TREES>\n";
}

std::string StandardModels(const VoiceOptions& options) {
  std::string out = PaddedLine(OpeningTag("MODELS"));
  AppendInt32(options.states, &out);
  // Duration form: K, then per PDF the means of every state, then their
  // variances.
  const TestPool duration = PoolOf("dur", options);
  const int phones = static_cast<int>(TestPhones().size());
  AppendInt32(phones, &out);
  // Duration is laid out per PDF across states, unlike the other pools, which are laid out per
  // state across PDFs.
  for (int k = 0; k < phones; ++k) {
    for (int s = 0; s < options.states; ++s) {
      AppendFloat(duration.pdfs[s][k][0].first, &out);
    }
    for (int s = 0; s < options.states; ++s) {
      AppendFloat(duration.pdfs[s][k][0].second, &out);
    }
  }
  for (const std::string& stream : TestStreams(options.voice_type)) {
    if (stream == "dur") continue;
    const TestPool pool = PoolOf(stream, options);
    AppendInt32(pool.dimension, &out);
    // Every state has one PDF per phone.
    for (int s = 0; s < options.states; ++s) AppendInt32(phones, &out);
    for (int s = 0; s < options.states; ++s) {
      for (int k = 0; k < phones; ++k) {
        if (stream != "lf0") {
          AppendPairs(pool.pdfs[s][k], &out);
          continue;
        }
        const bool voiced = pool.voiced[s][k];
        // GTD gives one block of means, one of variances and one weight pair per PDF. Other types
        // repeat the weight pair after each dimension.
        if (options.voice_type == kGtdVoiceType) {
          // The means, the variances, then the two weights of the PDF.
          for (const auto& pair : pool.pdfs[s][k]) {
            AppendFloat(pair.first, &out);
          }
          for (const auto& pair : pool.pdfs[s][k]) {
            AppendFloat(pair.second, &out);
          }
          AppendFloat(voiced ? 1.0 : 0.0, &out);
          AppendFloat(voiced ? 0.0 : 1.0, &out);
          continue;
        }
        // Per dimension: mean, variance, voiced and unvoiced weight.
        for (const auto& pair : pool.pdfs[s][k]) {
          AppendFloat(pair.first, &out);
          AppendFloat(pair.second, &out);
          AppendFloat(voiced ? 1.0 : 0.0, &out);
          AppendFloat(voiced ? 0.0 : 1.0, &out);
        }
      }
    }
  }
  return out + PaddedLine(ClosingTag("MODELS"));
}

int BandsOf(const VoiceOptions& options) {
  // Only exactly 22050 selects its band count; any other rate uses kNumBands.
  return options.sample_rate == 22050 ? kNumBands22050 : kNumBands;
}

BaseVoiceFile FlexibleVoice(const VoiceOptions& options) {
  // Default gets the same order and band count, so the GV dimensions match the pools.
  BaseVoiceFile voice = BaseVoiceFile::Default(
      options.voice_type, options.mel_cepstrum_order, BandsOf(options));
  // Any rate other than 22050 keeps the default "16000" and "80" strings.
  if (options.sample_rate == 22050) {
    voice.sample_rate = "22050";
    voice.frame_period = "110";
  }
  for (BaseVoiceFile::Block& block : voice.windows) {
    // Replaces the three-window bodies with the options' window count; the stream names stay.
    block.body = WindowText(StandardWindows(options.window_count));
  }
  // An empty list makes Render drop the GLOBAL-VARIANCE section.
  if (!options.global_variance) voice.global_variance.clear();
  voice.trees_and_models = TreesText(options) + StandardModels(options);
  return voice;
}

}  // namespace hmm_test_voice
}  // namespace lyrra
}  // namespace speech
