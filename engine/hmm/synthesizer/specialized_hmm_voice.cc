/*
 * Loads, checks, saves, converts and compares an HMM voice whose trees and PDF pools are of one
 * storage variant, chosen by the Traits argument and instantiated for four variants at the end.
 * Load reads the sections in file order (opening tag, header, trees, pool set, windows, global
 * variance, regression classes) and then runs CheckLoaded, which refuses any voice whose tree
 * leaves, delta windows or GV dimensions do not fit the loaded pools. Save writes the same
 * sections in the same order. ConvertFrom fills an empty voice from a loaded flexible one by
 * copying or compressing its pools and compiling its regular trees. The unnamed-namespace helpers
 * count PDFs per state and collect tree leaves for those checks.
 */
#include "engine/hmm/synthesizer/specialized_hmm_voice.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/hmm/core/voice_file_sections.h"
#include "engine/synthesizer/voice_info.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

// PDFs of `state` in a pool; 0 for a state the pool lacks.
uint32_t PdfCount(const StandardPdfPool& pool, uint32_t state) {
  // The 0 for a missing state makes every leaf of that state's tree fail CheckTreePdfs, since PDFs
  // are counted from 1.
  return state < pool.pdfs.size() ? pool.pdfs[state].size() : 0;
}
uint32_t PdfCount(const StandardF0PdfPool& pool, uint32_t state) {
  return state < pool.records.size() ? pool.records[state].size() : 0;
}
uint32_t PdfCount(const LosslessPdfPool& pool, uint32_t state) {
  return state < pool.state_count() ? pool.count(state) : 0;
}
template <typename Index>
uint32_t PdfCount(const QuantizedPdfPool<Index>& pool, uint32_t state) {
  // One template serves both quantized index widths instantiated at the end of the file.
  return state < pool.state_count() ? pool.count(state) : 0;
}

// The leaf PDFs of tree `t` of a set; empty for a missing tree.
std::vector<int64_t> LeafPdfs(const RegularDecisionTreeSet& set, size_t t) {
  std::vector<int64_t> pdfs;
  if (set.trees()[t] == nullptr) return pdfs;
  // Depth-first walk with an explicit stack, so a deep tree costs heap rather than call stack; the
  // check does not depend on the order leaves come out in.
  std::vector<const DecisionTreeNodeBase*> pending;
  if (set.trees()[t]->root() != nullptr) {
    pending.push_back(set.trees()[t]->root());
  }
  while (!pending.empty()) {
    const DecisionTreeNodeBase* node = pending.back();
    pending.pop_back();
    // Only leaves carry a PDF, read through RegularTreeNode; inner nodes just push the children
    // they have.
    if (node->IsLeaf()) {
      pdfs.push_back(static_cast<const RegularTreeNode*>(node)->pdf);
      continue;
    }
    if (node->yes() != nullptr) pending.push_back(node->yes());
    if (node->no() != nullptr) pending.push_back(node->no());
  }
  return pdfs;
}

// Compact trees are laid out in heap order, node r having children 2r+1 and 2r+2, so a node is a
// leaf when neither child index exists; with nodes 0 to 2 only, nodes 1 and 2 are leaves and node
// 0 is not.
std::vector<int64_t> LeafPdfs(const CompactDecisionTreeSet& set, size_t t) {
  std::vector<int64_t> pdfs;
  const CompactDecisionTree& tree = set.trees()[t];
  for (uint32_t r = 0; r < tree.node_count(); ++r) {
    if (!tree.HasNode(2 * r + 1) && !tree.HasNode(2 * r + 2)) {
      pdfs.push_back(tree.value(r));
    }
  }
  return pdfs;
}

// Every PDF the trees of `type` can give lies in its state's pool. Only
// the duration tree of state 0 is asked, and its PDF is read in every
// state; the other streams ask tree s for state s below `states`.
template <typename Registry, typename Pool>
bool CheckTreePdfs(const Registry& trees, ModelType type, const Pool& pool,
                   uint32_t states) {
  // A stream with no tree set, or a null one, has nothing to check and passes.
  const auto it = trees.find(type);
  if (it == trees.end() || it->second == nullptr) return true;
  const auto& set = *it->second;
  const bool duration = type == kDur;
  // For duration `states > 0` becomes 1 or 0, so at most one tree is checked and none for a pool
  // of zero states; other streams check at most `states` trees, never more than the set holds.
  const size_t asked =
      std::min<size_t>(set.trees().size(), duration ? (states > 0) : states);
  for (size_t t = 0; t < asked; ++t) {
    uint32_t available = PdfCount(pool, t);
    // The duration PDF is read in every state, so it must fit the smallest state pool; pools of 5,
    // 5 and 4 PDFs allow only indices 1 to 4.
    if (duration) {
      for (uint32_t s = 1; s < states; ++s) {
        available = std::min(available, PdfCount(pool, s));
      }
    }
    for (const int64_t pdf : LeafPdfs(set, t)) {
      // PDF indices count from 1, so 0, negatives and anything above the pool size are refused.
      if (pdf < 1 || pdf > available) {
        LYRRA_LOG_ERROR(
            "Decision tree %d of stream \"%s\" names PDF %d, but its pool "
            "holds %d",
            static_cast<int>(t), ModelTypeName(type).c_str(),
            static_cast<int>(pdf), static_cast<int>(available));
        return false;
      }
    }
  }
  return true;
}

// Copying into a standard set; encoding into any other.
bool ConvertPools(const StandardPdfPools& source, bool, StandardPdfPools* target) {
  target->num_states = source.num_states;
  target->mcp_dimension = source.mcp_dimension;
  target->me_dimension = source.me_dimension;
  target->num_f0_streams = source.num_f0_streams;
  target->duration = source.duration;
  target->mcp = source.mcp;
  target->me = source.me;
  target->lf0 = source.lf0;
  return true;
}
template <typename D, typename S, typename F>
bool ConvertPools(const StandardPdfPools& source, bool has_mixed_excitation,
                  PdfPools<D, S, F>* target) {
  // Compressed variants encode the standard pools through CompressFrom, whose result is passed on
  // unchanged.
  return CompressFrom(source, has_mixed_excitation, target);
}

}  // namespace

template <typename Traits>
SpecializedHmmVoice<Traits>::SpecializedHmmVoice()
    : trees_(new TreeRegistry), pools_(new Pools) {
  // Set here so an empty voice, such as a ConvertFrom target, already reports its variant.
  set_compression_type(Traits::kCompressionType);
}

template <typename Traits>
SpecializedHmmVoice<Traits>::~SpecializedHmmVoice() {
  pools_.reset();
  trees_.reset();
}

template <typename Traits>
bool SpecializedHmmVoice<Traits>::Load(FileResource* resource, ProjectFile*) {
  // Any header line before this tag must already have been consumed, as the tests' ReadVoice does
  // through VoiceInfo.
  const std::string magic = ReadLine(resource);
  if (magic != MakeOpeningTag(kVoiceSection)) {
    LYRRA_LOG_ERROR("Not a Quarn HMM voice file. Expecting %s found %s",
                    kVoiceSection, magic.c_str());
    return false;
  }
  if (!LoadHeader(resource)) return false;
  // The trees are read for the streams LoadHeader just listed, and the pools take the
  // mixed-excitation flag and f0_gtd from it, so the header must come first.
  if (!trees_->Load(resource, model_types())) return false;
  if (ReadLine(resource) != MakeOpeningTag(kModelsSection)) {
    LYRRA_LOG_ERROR("Opening tag \"%s\" not found", kModelsSection);
    return false;
  }
  if (!pools_->Load(resource, has_mixed_excitation(), f0_gtd())) {
    LYRRA_LOG_ERROR("Failed to load models");
    return false;
  }
  // The closing tag is read as a token, not a whole line.
  if (ReadToken(resource) != MakeClosingTag(kModelsSection)) {
    LYRRA_LOG_ERROR("Closing tag \"%s\" not found", kModelsSection);
    return false;
  }
  std::string token;
  // LoadRegressionClassMapping leaves the token that follows its section in `token`, which must be
  // the voice's closing tag.
  if (!LoadWindowCoefficients(resource) || !LoadGlobalVariance(resource) ||
      !LoadRegressionClassMapping(resource, &token)) {
    return false;
  }
  if (token != MakeClosingTag(kVoiceSection)) {
    LYRRA_LOG_ERROR("Closing tag \"%s\" is missing", kVoiceSection);
    return false;
  }
  // Parsing alone does not make look-ups safe; CheckLoaded runs last so every table it checks is
  // present.
  return CheckLoaded();
}

template <typename Traits>
bool SpecializedHmmVoice<Traits>::CheckLoaded() const {
  // Both bounds are inclusive: 48000 Hz and a frame period of 2000 still load.
  if (GetSampleRate() < 1 || GetSampleRate() > 48000) {
    LYRRA_LOG_ERROR("Invalid sampling rate: %d Hz", GetSampleRate());
    return false;
  }
  if (GetFramePeriod() < 1 || GetFramePeriod() > 2000) {
    LYRRA_LOG_ERROR("Invalid frame period: %d", GetFramePeriod());
    return false;
  }
  // Written as a negated range so a NaN warping factor is refused too.
  if (!(frequency_warping() >= 0.0f && frequency_warping() <= 1.0f)) {
    LYRRA_LOG_ERROR("Invalid frequency warping factor: %f",
                    frequency_warping());
    return false;
  }
  // Synthesis looks PDFs, windows and GV statistics up unchecked.
  const Pools& pools = *pools_;
  // Each stream's trees are checked against its own pool, the mixed-excitation pool only when the
  // header says it is used.
  if (!CheckTreePdfs(*trees_, kDur, pools.duration, pools.num_states) ||
      !CheckTreePdfs(*trees_, kMcp, pools.mcp, pools.num_states) ||
      !CheckTreePdfs(*trees_, kLf0, pools.lf0, pools.num_states) ||
      (has_mixed_excitation() &&
       !CheckTreePdfs(*trees_, kMe, pools.me, pools.num_states))) {
    return false;
  }
  for (const ModelType type : model_types()) {
    // Duration is skipped here: it has no delta windows.
    if (type == kDur) continue;
    const auto windows = window_sets().find(type);
    if (windows == window_sets().end() || windows->second == nullptr ||
        windows->second->count() == 0) {
      LYRRA_LOG_ERROR("No delta windows for stream \"%s\"",
                      ModelTypeName(type).c_str());
      return false;
    }
    const auto gv = gv_models().find(type);
    // GV is optional per stream; only a present model is checked.
    if (gv == gv_models().end() || gv->second == nullptr) continue;
    const int count = windows->second->count();
    // The stored dimension covers all windows, so the static dimension is it divided by the window
    // count: mcp_dimension 75 with 3 windows gives 25. Log F0 is always 1.
    const int static_dimension =
        type == kLf0 ? 1
                     : static_cast<int>(type == kMcp ? pools.mcp_dimension
                                                     : pools.me_dimension) /
                           count;
    if (gv->second->dimension() != static_dimension) {
      LYRRA_LOG_ERROR(
          "GV dimension %d of stream \"%s\" differs from its static "
          "dimension %d",
          gv->second->dimension(), ModelTypeName(type).c_str(),
          static_dimension);
      return false;
    }
  }
  return true;
}

template <typename Traits>
bool SpecializedHmmVoice<Traits>::Save(FileResource* resource) const {
  // VoiceInfo writes the header line for this variant's kind; Load itself starts after it.
  VoiceInfo(Traits::kVoiceKind).WriteHeader(resource);
  WritePaddedLine(resource, MakeOpeningTag(kVoiceSection));
  if (!SaveHeader(resource)) return false;
  if (!trees_->Save(resource, model_types())) {
    LYRRA_LOG_ERROR("Failed to save decision trees");
    return false;
  }
  WritePaddedLine(resource, MakeOpeningTag(kModelsSection));
  // Sections follow in the order Load reads them, so any reordering breaks reading back.
  if (!pools_->Save(resource, has_mixed_excitation())) {
    LYRRA_LOG_ERROR("Failed to save PDFs");
    return false;
  }
  WritePaddedLine(resource, MakeClosingTag(kModelsSection));
  if (!SaveWindowCoefficients(resource) || !SaveGlobalVariance(resource) ||
      !SaveRegressionClassMapping(resource)) {
    return false;
  }
  WritePaddedLine(resource, MakeClosingTag(kVoiceSection));
  return true;
}

template <typename Traits>
bool SpecializedHmmVoice<Traits>::ConvertFrom(const HmmVoice& other) {
  // Only a flexible voice has the regular trees and standard pools read.
  const StandardHmmVoice* source = dynamic_cast<const StandardHmmVoice*>(&other);
  if (source == nullptr) {
    LYRRA_LOG_ERROR("Only a flexible voice can be converted, not \"%s\"",
                    CompressionTypeName(other.compression_type()).c_str());
    return false;
  }
  // The base fields are copied first and the compression type is then set to the variant's, so
  // that type is the one the voice ends with.
  if (!CopyBaseFrom(other)) return false;
  set_compression_type(Traits::kCompressionType);
  LYRRA_LOG_INFO("Compression format: %s",
                 CompressionTypeName(Traits::kCompressionType).c_str());
  // On failure the voice is left partly filled and is to be discarded.
  if (!ConvertPools(source->pools(), has_mixed_excitation(), pools_.get())) {
    return false;
  }
  // For the standard target the result rests on Compile over regular trees, which the tests expect
  // to fail.
  return trees_->Compile(source->trees());
}

template <typename Traits>
bool SpecializedHmmVoice<Traits>::Compare(const HmmVoice& other,
                                          float tolerance) const {
  // A voice of another variant stops here with the base's own message.
  if (!HmmVoice::Compare(other, tolerance)) {
    LogAtLevel(kLogLevelInfo, "Configurations are not equivalent");
    return false;
  }
  // Logged on every comparison that passes the base check.
  LogAtLevel(kLogLevelWarning, "Trees are not being evaluated");
  const SpecializedHmmVoice* same =
      dynamic_cast<const SpecializedHmmVoice*>(&other);
  // A voice of another class fails the cast and counts as having unequal PDFs.
  if (same == nullptr || !pools_->CheckEquivalent(*same->pools_, tolerance)) {
    LogAtLevel(kLogLevelInfo, "Pdfs are not equivalent");
    return false;
  }
  return true;
}

template <typename Traits>
int SpecializedHmmVoice<Traits>::GetSpectralOrder() const {
  // mcp_dimension 75 gives 74; pools never loaded have 0 and give -1.
  return static_cast<int>(pools_->mcp_dimension) - 1;
}

// These match the extern declarations of the header, so other files link against these four
// instantiations.
template class SpecializedHmmVoice<StandardHmmVoiceTraits>;
template class SpecializedHmmVoice<QuantizedHmmVoiceTraits<uint16_t>>;
template class SpecializedHmmVoice<QuantizedHmmVoiceTraits<uint8_t>>;
template class SpecializedHmmVoice<BinaryHmmVoiceTraits>;

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
