/*
 * Tests that SynthesisControlParams takes its DSP values from a voice and its keys from a
 * parameter tree, that Validate refuses each out-of-range field with its own logged error and
 * accepts the bounds themselves, and that Update applies utterance features before it validates. A
 * minimal HmmVoice subclass supplies only the values set through its setters. Each validation case
 * starts from the defaults, changes one or two fields, and captures the error log around Validate
 * alone.
 */
#include "engine/hmm/core/synthesis_control_params.h"

#include <cmath>
#include <functional>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// HmmVoice whose file methods all return false and whose spectral order is fixed at 24, so only
// the DSP setters used below shape the params.
class Voice : public hmm::HmmVoice {
 public:
  bool Load(FileResource*, ProjectFile*) override { return false; }
  bool Save(FileResource*) const override { return false; }
  bool ConvertFrom(const HmmVoice&) override { return false; }
  int GetSpectralOrder() const override { return 24; }
};

TEST(SynthesisControlParamsTest, ConstructionFromVoiceAndTree) {
  Voice voice;
  voice.set_sample_rate(22050);
  voice.set_frame_period(110);
  voice.set_frequency_warping(0.46f);
  voice.set_gamma_stage(2);
  TreeMap params;
  params.SetFloat("output_gain", 5);
  params.SetString("unit_type", "syllable");
  params.SetString("hybrid_type", "cougar");
  {
    const SynthesisControlParams p(voice, params);
    EXPECT_EQ(22050, p.sample_rate);
    EXPECT_EQ(110, p.frame_period);
    // Gamma stage 2 is expected to give gamma -0.5; the default stage 0 further down gives 0.
    EXPECT_FLOAT_EQ(-0.5f, p.gamma);
    // Without "hmms" the top-level keys are not read either.
    EXPECT_FLOAT_EQ(1.0f, p.output_gain);
    // Unlike output_gain, "unit_type" and "hybrid_type" take effect at the top level even when
    // there is no "hmms" group.
    EXPECT_FALSE(p.phone_units);
    EXPECT_TRUE(p.cougar_hybrid);
  }
  // Once "hmms" exists, its keys are read, and so are the top-level "output_gain" and "alpha"; the
  // tree's alpha 0.3 wins over the voice's warping 0.46.
  TreeMap* hmms = params.AddFeats("hmms");
  hmms->SetString("excitation_type", "sonell_mlsp_band_ap");
  hmms->SetInt("dur_factor", 7);
  // The string "yes" does not turn use_gv on; it keeps its default of false.
  hmms->SetString("use_gv", "yes");
  params.SetFloat("alpha", 0.3f);
  const SynthesisControlParams p(voice, params);
  EXPECT_EQ(kSonellMlspBandAp, p.excitation_type);
  EXPECT_FLOAT_EQ(7, p.dur_factor);
  EXPECT_FALSE(p.use_gv);
  EXPECT_FLOAT_EQ(5.0f, p.output_gain);
  EXPECT_FLOAT_EQ(0.3f, p.alpha);
  // Passes because 7 is the inclusive upper bound of dur_factor, as the validation cases show.
  EXPECT_TRUE(p.Validate());
  const hmm::MlsaVocoderParams mlsa = p.MlsaParams();
  EXPECT_EQ(22050, mlsa.sample_rate);
  EXPECT_FLOAT_EQ(-0.5f, mlsa.gamma);
  EXPECT_FLOAT_EQ(5.0f, mlsa.output_gain);
  // Matching is case-sensitive, so "AP_server" falls through to the default kPulses.
  EXPECT_EQ(kPulses, ExcitationTypeFromString("AP_server"));
  EXPECT_EQ(kApServer, ExcitationTypeFromString("ap_server"));
  Voice stage0;
  EXPECT_EQ(0, SynthesisControlParams(stage0, TreeMap()).gamma);
  EXPECT_TRUE(SynthesisControlParams(stage0, TreeMap()).phone_units);
}

// Each case pairs a change with the error it must log; the passing cases pin inclusive bounds such
// as dur_factor 7, beta 0.75, 40 RLS delay frames and a silence duration of 10000.
TEST(SynthesisControlParamsTest, ValidationMessages) {
  const struct {
    std::function<void(SynthesisControlParams*)> change;
    const char* message;  // null: passes
  } kCases[] = {
      {[](SynthesisControlParams* p) { p->dur_factor = 7; }, nullptr},
      {[](SynthesisControlParams* p) { p->dur_factor = 7.01f; },
       "invalid scaling duration factor"},
      {[](SynthesisControlParams* p) { p->dur_factor = NAN; },
       "invalid scaling duration factor"},
      {[](SynthesisControlParams* p) { p->multiply_f0 = -0.1f; },
       "invalid f0 multiplication factor"},
      {[](SynthesisControlParams* p) { p->add_f0 = 100.5f; },
       "invalid f0 addition factor"},
      {[](SynthesisControlParams* p) { p->beta = 0.75f; }, nullptr},
      {[](SynthesisControlParams* p) { p->beta = 0.9f; },
       "invalid postfilter coefficient"},
      {[](SynthesisControlParams* p) { p->uv_threshold = 1.5f; },
       "invalid voiced thresholding"},
      {[](SynthesisControlParams* p) { p->total_length_secs = 31; },
       "invalid duration (max duration is 30 seconds)"},
      {[](SynthesisControlParams* p) { p->gv_max_steps = 0; },
       "invalid max number of GV steps (> 0)"},
      {[](SynthesisControlParams* p) { p->gv_step_size = -1; },
       "negative GV step size"},
      {[](SynthesisControlParams* p) { p->mcep_gvweight = -1; },
       "negative MCEP GV weight size"},
      {[](SynthesisControlParams* p) { p->lf0_gvweight = NAN; },
       "negative F0 GV weight size"},
      {[](SynthesisControlParams* p) { p->me_gvweight = -1; },
       "negative ME GV weight size"},
      {[](SynthesisControlParams* p) { p->excitation_type = 4; },
       "unknown excitation type"},
      {[](SynthesisControlParams* p) { p->wlf_conversion_fft_order = 1024; },
       "invalid warped lattice filter conversion FFT order"},
      {[](SynthesisControlParams* p) { p->output_gain = INFINITY; },
       "output_gain out of range"},
      {[](SynthesisControlParams* p) { p->num_pf_iter = 6; },
       "Number of postfilter iterations should be in between 1 and 5"},
      {[](SynthesisControlParams* p) { p->num_rls_delay_frame = 0; },
       "Number of RLS delay frames should be larger than 0"},
      {[](SynthesisControlParams* p) { p->num_rls_delay_frame = 40; },
       nullptr},
      {[](SynthesisControlParams* p) { p->num_rls_delay_frame = 41; },
       "Number of RLS delay frames should be at most 40"},
      {[](SynthesisControlParams* p) { p->sils_duration = 10000; }, nullptr},
      {[](SynthesisControlParams* p) { p->sils_duration = 10001; },
       "invalid silence duration"},
      {[](SynthesisControlParams* p) { p->sils_duration = NAN; },
       "invalid silence duration"},
      {[](SynthesisControlParams* p) {
         // Both fields are out of range, but only the first failing check, dur_factor, is logged,
         // because Validate stops at the first range that does not hold.
         p->dur_factor = 9;
         p->output_gain = 20;
       },
       "invalid scaling duration factor"},
  };
  // A fresh default object for each case means that only the changed field can fail; the capture
  // starts after the change, and ElementsAre demands exactly one error line.
  for (const auto& c : kCases) {
    SynthesisControlParams p;
    c.change(&p);
    ScopedLogCapture log;
    EXPECT_EQ(c.message == nullptr, p.Validate());
    if (c.message != nullptr) {
      EXPECT_THAT(log.Texts(kLogLevelError),
                  ElementsAre(HasSubstr(c.message)));
    }
  }
}

// The utterance's output_gain 2 is applied, then dur_factor 8 from "hmms" fails validation: Update
// returns false, yet the gain has already changed.
TEST(SynthesisControlParamsTest, UpdateFromTheUtterance) {
  SynthesisControlParams p;
  LinguisticUtterance utterance;
  utterance.features().SetFloat("output_gain", 2);
  utterance.features().AddFeats("hmms")->SetFloat("dur_factor", 8);
  ScopedLogCapture log;
  EXPECT_FALSE(p.Update(utterance));
  EXPECT_FLOAT_EQ(2, p.output_gain);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
