/*
 * G2pFstDecoder forwards every call to a G2pFstDecoderImpl, which owns the loaded transducer and
 * borrows its two symbol tables. LoadFst reads through a checked reader, copies the result into a
 * const transducer, and refuses one without grapheme or phone symbols or with a negative cycle of
 * input-epsilon arcs; only after every check passes are fst_, graphemes_ and phonemes_ set. Decode
 * turns a spelling into a linear acceptor of grapheme IDs (Hangul decomposed first for "ko-KR"),
 * composes it lazily with the transducer and an optional constraint, and keeps the single best
 * path. That path is projected to phones, freed of epsilons and sorted into order before its
 * labels become phone names. DecodeRespelled runs SpellingRewriter first, and
 * DecodeRespelledToString joins its phones with blanks.
 */
#include "engine/phonology/g2p_fst/g2p_fst_decoder.h"

#include <cstddef>
#include <cstdint>
#include <istream>

#include <fst/compose.h>
#include <fst/const-fst.h>
#include <fst/project.h>
#include <fst/queue.h>
#include <fst/rmepsilon.h>
#include <fst/shortest-path.h>
#include <fst/topsort.h>
#include <fst/vector-fst.h>

#include "engine/common/compat/grammar/checked_fst_reader.h"
#include "engine/common/compat/grammar/negative_cycle_check.h"
#include "engine/common/compat/resource_stream_buffer.h"
#include "engine/common/core/log_text.h"
#include "engine/common/core/logger.h"
#include "engine/common/core/simple_file_resource.h"
#include "engine/common/core/utf8_util.h"
#include "engine/common/core/val.h"
#include "engine/phonology/g2p_fst/spelling_rewriter.h"
#include "engine/phonology/hangul_syllable.h"

namespace speech {
namespace lyrra {

using fst::StdArc;

// Holds the loaded state behind G2pFstDecoder; Decode reads it without changing it, and each call
// builds its own acceptor, compositions and path.
class G2pFstDecoderImpl {
 public:
  // Whether spellings are decomposed into jamo is fixed here, so params is not kept.
  explicit G2pFstDecoderImpl(const TreeMap* params)
      : korean_(IsKorean(params)) {}

  bool LoadFst(FileResource* resource);
  bool Decode(const std::string& spelling, bool skip_unknown_graphemes,
              const fst::Fst<StdArc>* constraint,
              std::vector<std::string>* phones) const;
  const fst::SymbolTable* phoneme_symbols() const { return phonemes_; }

 private:
  static bool IsKorean(const TreeMap* params);
  bool BuildInputAcceptor(const std::string& spelling,
                          bool skip_unknown_graphemes,
                          fst::StdVectorFst* acceptor) const;

  // Null until LoadFst succeeds; it is set only together with the two table pointers below.
  std::unique_ptr<fst::StdConstFst> fst_;
  const fst::SymbolTable* graphemes_ = nullptr;  // owned by fst_
  const fst::SymbolTable* phonemes_ = nullptr;   // owned by fst_
  const bool korean_;
};

namespace {

// Convergence delta, 1/1024 (about 0.00098), shared by the shortest-path search and epsilon
// removal.
constexpr float kDelta = 1.0f / 1024;

// The spelling with every Hangul syllable replaced by its jamo.
std::string DecomposeHangul(const std::string& spelling) {
  std::vector<int> jamo;
  // Characters that are not syllables must come through too: the Korean test decodes "cat" after a
  // syllable and gets its phones.
  for (const int32_t c : Utf8ToCodePoints(spelling)) {
    DecomposeHangulSyllable(c, &jamo);
  }
  std::string text;
  // The jamo are collected as int but converted as int32_t, hence the copy.
  CodePointsToUtf8(std::vector<int32_t>(jamo.begin(), jamo.end()), &text);
  return text;
}

}  // namespace

bool G2pFstDecoderImpl::IsKorean(const TreeMap* params) {
  // Missing params or a missing "language" key means not Korean.
  if (params == nullptr || !params->Contains("language")) return false;
  const Val* language = params->Get("language");
  // Only a string value equal to "ko-KR" counts; "ko" or a non-string value gives false.
  return language->type() == Val::STRING && language->GetString() == "ko-KR";
}

bool G2pFstDecoderImpl::LoadFst(FileResource* resource) {
  std::unique_ptr<fst::Fst<StdArc>> read;
  {
    // The buffer and stream live only for the read, so nothing reads the resource after this
    // block.
    ResourceStreamBuffer buffer(resource);
    std::istream strm(&buffer);
    // Returns null after its own error line when the type is refused (the tests show "const64") or
    // the header claims properties the data lacks; the line below then adds the generic one.
    read = compat::ReadFstChecked(strm, resource->GetName());
  }
  if (read == nullptr) {
    LYRRA_LOG_ERROR("fst_g2p: FST not loaded from file.");
    return false;
  }
  // Whatever type was read, it is stored as a const transducer, and the original is freed at once
  // so both copies are not held longer than needed.
  auto loaded = std::make_unique<fst::StdConstFst>(*read);
  read.reset();
  if (loaded->InputSymbols() == nullptr) {
    LYRRA_LOG_ERROR("fst_g2p: FST does not contain grapheme symbols.");
    return false;
  }
  if (loaded->OutputSymbols() == nullptr) {
    LYRRA_LOG_ERROR("fst_g2p: FST does not contain phoneme symbols.");
    return false;
  }
  // Over such a cycle the search for the best path never ends.
  if (compat::NegativeArcOnCycle(*loaded,
                                 fst::InputEpsilonArcFilter<StdArc>())) {
    LYRRA_LOG_ERROR("fst_g2p: FST has a negative cycle that reads nothing.");
    return false;
  }
  // A refused file leaves all three members null, so phoneme_symbols stays null and Decode fails
  // in BuildInputAcceptor.
  fst_ = std::move(loaded);
  graphemes_ = fst_->InputSymbols();
  phonemes_ = fst_->OutputSymbols();
  // Counts include special symbols: the test transducer reports 10 graphemes, namely <eps>, c, h,
  // a, t, e, three jamo and z.
  LYRRA_LOG_INFO("g2p FST: %d graphemes, %d phonemes (with special symbols)",
                 static_cast<int>(graphemes_->NumSymbols()),
                 static_cast<int>(phonemes_->NumSymbols()));
  return true;
}

bool G2pFstDecoderImpl::BuildInputAcceptor(
    const std::string& spelling, bool skip_unknown_graphemes,
    fst::StdVectorFst* acceptor) const {
  // Before a successful load every Decode fails here.
  if (graphemes_ == nullptr) return false;  // not loaded
  const std::string text = korean_ ? DecomposeHangul(spelling) : spelling;
  std::vector<int64_t> keys;
  // One grapheme per UTF-8 character, so a character of several bytes is a single symbol lookup.
  const std::vector<std::string> graphemes = SplitUtf8Characters(text);
  for (size_t i = 0; i < graphemes.size(); ++i) {
    const int64_t key = graphemes_->Find(graphemes[i]);
    // With skipping on, unknown characters simply leave no key: "c#a!t" yields the keys of c, a
    // and t.
    if (key >= 0) {
      keys.push_back(key);
    } else if (!skip_unknown_graphemes) {
      // The spelling is request text: only its debug line shows it.
      LYRRA_LOG_ERROR("spelling of %d characters: Symbol at character %d "
                      "has negative ID (invalid) !",
                      static_cast<int>(graphemes.size()), static_cast<int>(i));
      LYRRA_LOG_DEBUG("spelling \"%s\": Symbol \"%s\" has negative ID "
                      "(invalid) !",
                      LogText(text).c_str(), LogText(graphemes[i]).c_str());
      return false;
    }
  }
  // Clears anything the caller left in the acceptor.
  acceptor->DeleteStates();
  // States are numbered in the order added, so next - 1 is always the previous state: "cat" gives
  // states 0 to 3 with arcs 0→1, 1→2 and 2→3.
  acceptor->SetStart(acceptor->AddState());
  for (const int64_t key : keys) {
    const int next = acceptor->AddState();
    acceptor->AddArc(next - 1, StdArc(key, key, StdArc::Weight::One(), next));
  }
  // With no keys the start state itself is final, so an empty spelling accepts only the empty
  // string and decodes to no phones.
  acceptor->SetFinal(acceptor->NumStates() - 1, StdArc::Weight::One());
  acceptor->SetInputSymbols(graphemes_);
  acceptor->SetOutputSymbols(graphemes_);
  return true;
}

bool G2pFstDecoderImpl::Decode(const std::string& spelling,
                               bool skip_unknown_graphemes,
                               const fst::Fst<StdArc>* constraint,
                               std::vector<std::string>* phones) const {
  // Each state has at most one arc, so the acceptor is sorted on either label as composition
  // needs.
  fst::StdVectorFst acceptor;
  if (!BuildInputAcceptor(spelling, skip_unknown_graphemes, &acceptor)) {
    LYRRA_LOG_ERROR("fst_g2p: Failed to construct input acceptor for a "
                    "spelling of %d bytes",
                    static_cast<int>(spelling.size()));
    LYRRA_LOG_DEBUG("fst_g2p: Failed to construct input acceptor for \"%s\"",
                    LogText(spelling).c_str());
    return false;
  }
  // The lazy composition's cache uses OpenFst's default garbage-collection flag.
  const fst::CacheOptions cache(FLAGS_fst_default_cache_gc, 0);
  // Lazy: only states the shortest-path search reaches are ever expanded.
  std::unique_ptr<fst::Fst<StdArc>> lattice(
      new fst::StdComposeFst(acceptor, *fst_, cache));
  if (constraint != nullptr) {
    // The constraint reads the transducer's phone outputs, so a path survives only if the
    // constraint accepts its phones.
    lattice.reset(new fst::StdComposeFst(*lattice, *constraint, cache));
  }
  using Queue = fst::NaturalShortestFirstQueue<StdArc::StateId, StdArc::Weight>;
  std::vector<StdArc::Weight> distance;
  Queue queue(distance);
  // One path, no uniqueness, no precomputed distances, first_path on, and no weight or state
  // pruning; with the natural shortest-first queue the search stops at the first final state it
  // settles.
  const fst::ShortestPathOptions<StdArc, Queue, fst::AnyArcFilter<StdArc>>
      options(&queue, fst::AnyArcFilter<StdArc>(), 1, false, false, kDelta,
              true, StdArc::Weight::Zero(), fst::kNoStateId);
  fst::StdVectorFst path;
  // An input with no accepting path leaves `path` with no states.
  fst::ShortestPath(*lattice, &path, &distance, options);
  fst::Project(&path, fst::ProjectType::OUTPUT);
  path.SetInputSymbols(path.OutputSymbols());
  // Drops epsilon outputs, such as a silent "e" rule that writes no phone, so only real phones
  // remain as arcs.
  fst::RmEpsilon(&path, true, StdArc::Weight::Zero(), fst::kNoStateId, kDelta);
  // Renumbers states in path order, so walking states 0 to n-1 below reads the phones left to
  // right.
  fst::TopSort(&path);
  // No path is no pronunciation, not an empty one.
  if (path.NumStates() == 0) {
    LYRRA_LOG_ERROR("fst_g2p: No path for a spelling of %d bytes",
                    static_cast<int>(spelling.size()));
    LYRRA_LOG_DEBUG("fst_g2p: No path for \"%s\"", LogText(spelling).c_str());
    return false;
  }
  for (int s = 0; s < path.NumStates(); ++s) {
    for (fst::ArcIterator<fst::StdVectorFst> aiter(path, s); !aiter.Done();
         aiter.Next()) {
      // After projection input and output labels are equal; the output label is read.
      const int label = aiter.Value().olabel;
      const std::string phone = phonemes_->Find(label);
      // An empty name marks a label outside the phone table, as label 99 is in the tests.
      if (phone.empty()) {
        LYRRA_LOG_ERROR("fst_g2p: Arc %d has no corresponding output symbol",
                        label);
        return false;
      }
      // Phones are appended as found, so those before a failing label stay in *phones.
      phones->push_back(phone);
    }
  }
  return true;
}

G2pFstDecoder::G2pFstDecoder(const TreeMap* params)
    : impl_(std::make_unique<G2pFstDecoderImpl>(params)) {}

G2pFstDecoder::~G2pFstDecoder() = default;

bool G2pFstDecoder::LoadFst(FileResource* resource) {
  return impl_->LoadFst(resource);
}

// The opened resource is freed after loading; the loaded transducer does not depend on it.
bool G2pFstDecoder::LoadFile(const std::string& path) {
  std::unique_ptr<SimpleFileResource> resource =
      SimpleFileResource::OpenFile(path, false);
  if (resource == nullptr) {
    LYRRA_LOG_ERROR("fst_g2p: Failed to open \"%s\"", path.c_str());
    return false;
  }
  return LoadFst(resource.get());
}

bool G2pFstDecoder::Decode(const std::string& spelling,
                           bool skip_unknown_graphemes,
                           const fst::Fst<StdArc>* constraint,
                           std::vector<std::string>* phones) const {
  return impl_->Decode(spelling, skip_unknown_graphemes, constraint, phones);
}

bool G2pFstDecoder::Decode(const std::string& spelling,
                           bool skip_unknown_graphemes,
                           std::vector<std::string>* phones) const {
  return Decode(spelling, skip_unknown_graphemes, nullptr, phones);
}

bool G2pFstDecoder::DecodeRespelled(const std::string& spelling,
                                    bool skip_unknown_graphemes,
                                    std::vector<std::string>* phones) const {
  // A fresh rewriter per call keeps concurrent calls apart.
  SpellingRewriter rewriter;
  rewriter.Rewrite(spelling);
  const bool ok = Decode(rewriter.rewritten(), skip_unknown_graphemes, phones);
  // Logged under the caller's spelling, not the rewritten one; the generic length line comes
  // first, the text only at debug level.
  if (!ok) {
    LYRRA_LOG_ERROR("fst_g2p: Failed to decode a spelling of %d bytes",
                    static_cast<int>(spelling.size()));
    LYRRA_LOG_DEBUG("fst_g2p: Failed to decode \"%s\"",
                    LogText(spelling).c_str());
  }
  return ok;
}

bool G2pFstDecoder::DecodeRespelledToString(const std::string& spelling,
                                            bool skip_unknown_graphemes,
                                            std::string* pronunciation) const {
  std::vector<std::string> phones;
  if (!DecodeRespelled(spelling, skip_unknown_graphemes, &phones)) {
    return false;
  }
  // Cleared only after success, so a failed decode leaves the old pronunciation.
  pronunciation->clear();
  for (const std::string& phone : phones) {
    // A blank before every phone but the first: h, eI, t becomes "h eI t".
    if (!pronunciation->empty()) pronunciation->push_back(' ');
    *pronunciation += phone;
  }
  return true;
}

const fst::SymbolTable* G2pFstDecoder::phoneme_symbols() const {
  return impl_->phoneme_symbols();
}

}  // namespace lyrra
}  // namespace speech
