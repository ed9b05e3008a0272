/*
 * Turns the generated log-F0 rows into one F0 value in Hz per frame and, in the copycat form,
 * blends that prediction with a target contour. Segments of the phoneme stream and the models are
 * walked in lockstep, and each model's duration gives the frames it covers, so the running start
 * frame s is the sum of the earlier durations. A Converter maps frames to rows either directly or
 * through a counter of voiced frames, so each pass over the frames needs its own Converter, used
 * in frame order. GenerateF0 builds the prediction and, for copycat, builds the target with
 * BuildTargetF0Contour and ApplyF0Emphasis, then mixes the two around their voiced means.
 */
#include "engine/hmm/synthesizer/f0_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/common/core/logger.h"
#include "engine/common/core/val.h"
#include "engine/hmm/core/segments.h"
#include "engine/hmm/math/matrix.h"
#include "engine/hmm/synthesizer/log_f0_conversion.h"
#include "engine/ling_arch/linguistic_item.h"
#include "engine/ling_arch/linguistic_stream.h"

namespace speech {
namespace lyrra {
namespace {

// The lowest F0 the copycat form keeps.
constexpr float kMinF0 = 50.0f;
// Frames this close to either end take no target.
constexpr float kEdgeMarginSeconds = 0.035f;

// Integers and floats both count as numbers and are read through GetFloat, so a target of 180 and
// one of 180.0 act alike.
bool IsNumber(const Val* value) {
  return value->type() == Val::INT || value->type() == Val::FLOAT;
}

// The nested map under name, or null.
const TreeMap* Feats(const TreeMap& map, const char* name) {
  if (!map.Contains(name)) return nullptr;
  const Val* value = map.Get(name);
  return value->type() == Val::FEATS ? value->GetFeats() : nullptr;
}

// True only for a boolean true; a string such as "true" or a number gives false.
bool Flag(const TreeMap& map, const char* name) {
  if (!map.Contains(name)) return false;
  const Val* value = map.Get(name);
  return value->type() == Val::BOOL && value->GetBool();
}

// The number under name, or `absent`.
float Number(const TreeMap& map, const char* name, float absent) {
  if (!map.Contains(name)) return absent;
  const Val* value = map.Get(name);
  return IsNumber(value) ? value->GetFloat() : absent;
}

// Converts frames of the log-F0 stream, sharing a running voiced-row
// counter when the stream holds voiced rows only.
class Converter {
 public:
  // Holds references only, so control, lf0 and voicing must outlive the converter.
  Converter(const SynthesisControlParams& control, const LogF0Rows& lf0,
            const BitVector& voicing, bool frame_aligned, float lambda)
      : control_(control),
        lf0_(lf0),
        voicing_(voicing),
        frame_aligned_(frame_aligned),
        lambda_(lambda) {}

  // A negative frame or one past the voicing vector counts as unvoiced, so callers may ask about
  // any frame index.
  bool Voiced(int frame) const {
    return frame >= 0 && static_cast<uint32_t>(frame) < voicing_.size() &&
           voicing_.Get(frame);
  }

  // In the voiced-rows form each voiced frame takes the next row, so every frame must be converted
  // or skipped once, in increasing order. For example, with frames 0 and 2 voiced and already
  // passed, frame 4 reads row 2.
  float Convert(int frame) {
    if (!Voiced(frame)) return 0;
    const int row = frame_aligned_ ? frame : counter_++;
    // A row past the end yields 0 instead of a value; this happens when the voicing marks more
    // voiced frames than the stream has rows.
    if (row < 0 || row >= lf0_.rows) return 0;
    const float x = lf0_.data[static_cast<size_t>(row) * lf0_.stride];
    // No 50 Hz floor is applied here; multiply_f0 and add_f0 are handed to the conversion.
    return hmm::LogF0ToF0(x, lambda_, control_.multiply_f0, control_.add_f0);
  }

  // Moves past a voiced frame without reading it, so later frames stay on their own rows when a
  // span is covered by targets instead of conversion.
  void Skip(int frame) {
    if (!frame_aligned_ && Voiced(frame)) ++counter_;
  }

 private:
  const SynthesisControlParams& control_;
  const LogF0Rows& lf0_;
  const BitVector& voicing_;
  bool frame_aligned_;
  float lambda_;
  // The next row in the voiced-rows form; it is not used when the rows are frame-aligned.
  int counter_ = 0;
};

// A missing model covers no frames and has no morph kind.
int Duration(const hmm::Model* model) {
  return model != nullptr ? model->duration() : 0;
}

int Kind(const hmm::Model* model) {
  return model != nullptr ? model->kind() : 0;
}

}  // namespace

// With f0 alone the kind is kF0, with duration alone kDuration, and with both it is their union.
// For "sil" the F0 bit is then cleared, so "sil" with both flags gives kDuration only. A segment
// without a "morph" map gives kNone.
int GetMorphKind(const TreeMap& segment) {
  const TreeMap* morph = Feats(segment, "morph");
  if (morph == nullptr) return hmm::Model::kNone;
  const bool f0 = Flag(*morph, "f0");
  const bool duration = Flag(*morph, "duration");
  int kind = (f0 ? hmm::Model::kF0 : 0) | (duration ? hmm::Model::kDuration : 0);
  if ((kind & hmm::Model::kF0) &&
      segment.Get("name")->type() == Val::STRING &&
      segment.Get("name")->GetString() == "sil") {
    kind &= ~hmm::Model::kF0;
  }
  return kind;
}

// Points come in frame order. An F0-morph model adds up to five target points at fixed shares of
// its span; any other model adds one point for each converted frame of at least 50 Hz. The walk
// stops when either the segments or the models run out.
void BuildTargetF0Contour(const SynthesisControlParams& control,
                          const LinguisticUtterance& utterance,
                          const hmm::ModelList& models, const LogF0Rows& lf0,
                          const BitVector& voicing, bool frame_aligned,
                          float box_cox_lambda, std::vector<float>* contour) {
  static const char* const kTargets[5] = {"val_f0_first", "val_f0_leftmid",
                                          "val_f0_mid", "val_f0_rightmid",
                                          "val_f0_last"};
  Converter converter(control, lf0, voicing, frame_aligned, box_cox_lambda);
  std::vector<float> xs, ys;
  int s = 0;
  size_t i = 0;
  for (const LinguisticItem* segment = hmm::SegmentStream(utterance).head();
       segment != nullptr && i < models.models().size();
       segment = segment->next(), ++i) {
    const hmm::Model* model = models.models()[i].get();
    const int d = Duration(model);
    if (Kind(model) & hmm::Model::kF0) {
      const TreeMap* uf = Feats(segment->features(), "uf");
      const float fd = static_cast<float>(d);
      // These are fractional frame positions, used only as curve abscissas. With s 0 and d 12 they
      // are 2, 3.1667, 6, 8 and 10.
      const float positions[5] = {s + fd / 6, s + fd * 0.25f + 1.0f / 6,
                                  s + fd * 0.5f, s + 2 * fd / 3,
                                  s + 5 * fd / 6};
      for (int k = 0; k < 5 && uf != nullptr; ++k) {
        // A missing target counts as none.
        const float target = Number(*uf, kTargets[k], 0);
        // A target below 50 Hz, including a missing or non-numeric one read as 0, adds no point.
        if (target >= kMinF0) {
          xs.push_back(positions[k]);
          ys.push_back(target);
        }
      }
      // The span's frames are not converted, but the voiced-row counter must still move past them.
      for (int f = s; f < s + d; ++f) converter.Skip(f);
    } else {
      for (int f = s; f < s + d; ++f) {
        const float value = converter.Convert(f);
        if (value >= kMinF0) {
          xs.push_back(static_cast<float>(f));
          ys.push_back(value);
        }
      }
    }
    s += d;
  }
  const size_t n = contour->size();
  // When the point count equals the frame count, the values are copied in order with no
  // interpolation.
  if (xs.size() == n) {
    std::copy(ys.begin(), ys.end(), contour->begin());
  } else if (xs.empty()) {
    // With no point at all, the contour is a flat 50 Hz.
    std::fill(contour->begin(), contour->end(), kMinF0);
  } else {
    // Otherwise the curve through the points is evaluated at each frame and extended beyond the
    // end points. For example, points (2, 100) and (6, 160) give 70 at frame 0.
    for (size_t f = 0; f < n; ++f) {
      (*contour)[f] =
          hmm::LinearBreakpointCurve::Evaluate(xs, ys, static_cast<float>(f));
    }
  }
}

// Builds a multiplier curve anchored at 1 at frame 0 and at the last frame, with points at segment
// middles. A segment without "uf" adds 1 when it lies outside an emphasis span. A segment whose
// "f0emph" holds a numeric factor adds that factor. Segments inside a span opened by "start_word"
// and not yet closed by "end_word" add no point, so the curve runs straight between the span's
// factors.
void ApplyF0Emphasis(const LinguisticUtterance& utterance,
                     const hmm::ModelList& models,
                     std::vector<float>* contour) {
  std::vector<float> xs = {0.0f}, ys = {1.0f};
  bool inside = false;
  int s = 0;
  size_t i = 0;
  for (const LinguisticItem* segment = hmm::SegmentStream(utterance).head();
       segment != nullptr && i < models.models().size();
       segment = segment->next(), ++i) {
    const int d = Duration(models.models()[i].get());
    const float middle = s + d * 0.5f;
    const TreeMap& features = segment->features();
    if (!features.Contains("uf")) {
      if (!inside) {
        xs.push_back(middle);
        ys.push_back(1.0f);
      }
    } else if (const TreeMap* uf = Feats(features, "uf")) {
      if (const TreeMap* emphasis = Feats(*uf, "f0emph")) {
        // A missing factor counts as no emphasis point.
        if (emphasis->Contains("factor") &&
            IsNumber(emphasis->Get("factor"))) {
          xs.push_back(middle);
          ys.push_back(emphasis->Get("factor")->GetFloat());
        }
        // When both keys are present, "start_word" wins and the map only opens the span.
        if (emphasis->Contains("start_word")) {
          inside = true;
        } else if (emphasis->Contains("end_word")) {
          inside = false;
        }
      }
    }
    s += d;
  }
  // The final anchor sits at the last frame index; a contour of 70 frames puts it at 69.
  xs.push_back(static_cast<float>(contour->size()) - 1.0f);
  ys.push_back(1.0f);
  for (size_t f = 0; f < contour->size(); ++f) {
    const float factor =
        hmm::LinearBreakpointCurve::Evaluate(xs, ys, static_cast<float>(f));
    (*contour)[f] *= factor > 1.0f ? factor : 1.0f;
  }
}

bool GenerateF0(const SynthesisControlParams& control,
                const LinguisticUtterance& utterance,
                const hmm::ModelList& models, const LogF0Rows& lf0,
                const BitVector& voicing, int frames, const TreeMap* options,
                bool frame_aligned, float box_cox_lambda,
                std::vector<float>* f0) {
  // A negative frame count gives an empty result.
  const int n = std::max(frames, 0);
  Converter converter(control, lf0, voicing, frame_aligned, box_cox_lambda);
  std::vector<float> prediction(n);
  // The prediction uses its own converter over every frame in order, so the voiced-row counter
  // stays in step with the rows.
  for (int f = 0; f < n; ++f) prediction[f] = converter.Convert(f);
  const Val* copycat = options != nullptr ? options->Get("copycat") : nullptr;
  if (copycat == nullptr || copycat->type() != Val::BOOL ||
      !copycat->GetBool()) {
    *f0 = prediction;
    return true;
  }
  const float alpha_e = Number(*options, "f0_alpha_e", 1.0f);
  const float alpha_m = Number(*options, "f0_alpha_m", 1.0f);
  // The negated form also rejects NaN, because every comparison with NaN is false. Returning here
  // leaves *f0 as it was.
  if (!(alpha_e >= 0 && alpha_e <= 1 && alpha_m >= 0 && alpha_m <= 1)) {
    LYRRA_LOG_ERROR("HMM f0 generator: Incorrect values of '0 <= alpha <= 1'");
    return false;
  }
  std::vector<float> target(n, 0.0f);
  BuildTargetF0Contour(control, utterance, models, lf0, voicing,
                       frame_aligned, box_cox_lambda, &target);
  ApplyF0Emphasis(utterance, models, &target);
  // The margin is truncated to whole frames; for example, 16000 Hz with 80-sample frames and 0.035
  // s gives 7.
  const unsigned margin = static_cast<unsigned>(
      control.sample_rate * kEdgeMarginSeconds / control.frame_period);
  double sum_p = 0, sum_t = 0;
  int voiced = 0;
  for (int f = 0; f < n; ++f) {
    const unsigned u = static_cast<unsigned>(f);
    // With n 100 and a margin of 7, frames 0..6 and frames above 93 lose their target.
    if (!converter.Voiced(f) || u < margin ||
        u > static_cast<unsigned>(n) - margin || target[f] < kMinF0) {
      target[f] = 0;
    }
    // Targets zeroed on voiced frames still count in the target mean and pull it down.
    if (converter.Voiced(f)) {
      sum_p += prediction[f];
      sum_t += target[f];
      ++voiced;
    }
  }
  const float mean_p = voiced > 0 ? static_cast<float>(sum_p / voiced) : 0;
  const float mean_t = voiced > 0 ? static_cast<float>(sum_t / voiced) : 0;
  f0->resize(n);
  for (int f = 0; f < n; ++f) {
    if (!converter.Voiced(f)) {
      (*f0)[f] = 0;
      continue;
    }
    // With both alphas 1 the mix reduces to the target. With alpha_e 0 and alpha_m 1 it gives the
    // prediction shifted by mean_t - mean_p, and with both 0 it gives the prediction. Values below
    // 50 Hz become 0.
    const float p = prediction[f] - mean_p;
    const float v = mean_p + p + alpha_e * ((target[f] - mean_t) - p) +
                    alpha_m * (mean_t - mean_p);
    (*f0)[f] = v >= kMinF0 ? v : 0;
  }
  return true;
}

}  // namespace lyrra
}  // namespace speech
