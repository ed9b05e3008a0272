#include "engine/text_normalizer/g2p/fst_g2p.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/ling_arch/item_features.h"
#include "engine/text_normalizer/core/normalizer_items.h"

namespace speech {
namespace lyrra {
namespace {

namespace n = normalizer;

constexpr char kEntryClass[] = "fst_g2p";

// The value of `name` on `item`, or null when it has none.
const Val* Feature(const LinguisticItem& item, const std::string& name) {
  const auto& features = item.features().features();
  const auto it = features.find(name);
  return it == features.end() ? nullptr : it->second;
}

}  // namespace

bool FstG2P::Setup() { return phonotactics_.Init(params()); }

bool FstG2P::Init(ProjectFile* project, FileResourceFactoryBase* data_factory,
                  FileResourceFactoryBase*) {
  if (project == nullptr || data_factory == nullptr) {
    LYRRA_LOG_ERROR("Couldn't open G2pFstFile \"%s\"", "");
    return false;
  }
  std::unique_ptr<FileResource> resource = data_factory->NewResource();
  if (resource == nullptr ||
      !project->GetResource(resource.get(), "G2pFstFile", nullptr)) {
    LYRRA_LOG_ERROR("Couldn't open G2pFstFile \"%s\"",
                    resource == nullptr ? "" : resource->GetName().c_str());
    return false;
  }
  if (!LoadDecoder(resource.get())) {
    LYRRA_LOG_ERROR("Failed to load G2P rules");
    return false;
  }
  return true;
}

bool FstG2P::LoadDecoder(FileResource* resource) {
  DeleteDecoder(&decoder_);
  decoder_ = std::make_unique<G2pFstDecoder>(params());
  if (!decoder_->LoadFst(resource)) {
    LYRRA_LOG_ERROR("fst g2p: Failed to initialize from \"%s\"",
                    resource->GetName().c_str());
    return false;
  }
  return true;
}

void FstG2P::DeleteDecoder(std::unique_ptr<G2pFstDecoder>* decoder) {
  decoder->reset();
}

// What one request has pronounced so far. The new entries are held here
// and added to the user lexicon together at the end: adding each at once
// rebuilt the lexicon's index per word.
struct FstG2P::Request {
  explicit Request(const CombinedLexicon& user_lexicon)
      : user_lexicon(user_lexicon) {}

  const CombinedLexicon& user_lexicon;
  LexiconProto added;
  // Word ID to its position in `added`.
  std::unordered_map<std::string, int> added_at;
  // Spelling to the first word ID of the request's own entries, or "".
  std::unordered_map<std::string, std::string> known;
  // Lower-case spelling to the counter its last word ID was made with.
  std::unordered_map<std::string, int> counters;
};

bool FstG2P::Process(SynthesisOutput* output) {
  if (output->utterance == nullptr) return true;
  Request request(output->user_lexicon);
  bool pronounced = true;
  int position = 0;
  for (LinguisticItem* word = output->utterance->word_stream()->head();
       word != nullptr && pronounced; word = word->next(), ++position) {
    if (TextOf(*word->features().Get(n::kName)) != n::kWordExl) continue;
    pronounced = PronounceWord(word, position, &request);
  }
  output->user_lexicon.AddOrReplaceEntries(request.added.w());
  return pronounced;
}

bool FstG2P::Taken(const Request& request, const std::string& word_id,
                   const std::string& language) const {
  if (lexicon() != nullptr && lexicon()->ContainsPron(word_id, language)) {
    return true;
  }
  const auto added = request.added_at.find(word_id);
  if (added == request.added_at.end()) {
    return request.user_lexicon.ContainsPron(word_id, language);
  }
  return ContainsSubstring(request.added.w(added->second).p(0).id(), language);
}

std::string FstG2P::FreshWordId(Request* request, const std::string& spelling,
                                const std::string& language) const {
  const std::string base = StringToLower(spelling);
  // IDs taken stay taken for the request, so the search resumes where the
  // last one for this spelling ended. One counter replaces the last rather
  // than being appended to it, which kept IDs growing with every repeat.
  int& counter = request->counters[base];
  std::string word_id = base;
  if (counter > 0) word_id += IntToString(counter);
  while (Taken(*request, word_id, language)) {
    word_id = base + IntToString(++counter);
  }
  return word_id;
}

std::string FstG2P::Pronounce(const std::string& spelling) const {
  std::vector<std::string> phones;
  if (decoder_ == nullptr || !decoder_->Decode(spelling, true, &phones)) {
    // Request text is logged at debug level only.
    LYRRA_LOG_DEBUG("fst g2p: Failed to decode \"%s\"", spelling.c_str());
    return "";
  }
  // Joined and split at blanks again: an empty phone symbol gives no phone.
  std::string text;
  for (const std::string& phone : phones) text += phone + " ";
  std::vector<std::string> split = SplitString(text, ' ');
  if (split.empty()) return "";
  phonotactics_.Legalize(&split);
  const std::string syllabified = phonotactics_.Syllabify(JoinStrings(split));
  return phonotactics_.AssignStress(syllabified, spelling);
}

bool FstG2P::PronounceWord(LinguisticItem* word, int position,
                           Request* request) {
  std::string spelling;
  const LinguisticItem* token = word->parent();
  if (const Val* own = Feature(*word, n::kSpelling)) {
    spelling = TextOf(*own);
  } else if (const Val* of_token =
                 token == nullptr ? nullptr : Feature(*token, n::kSpelling)) {
    spelling = TextOf(*of_token);
  } else {
    LYRRA_LOG_ERROR("Token has no spelling set. Using string_utils::ToLower().");
    // Without a token there is no name to fall back on but the word's.
    const LinguisticItem& named = token == nullptr ? *word : *token;
    spelling = StringToLower(TextOf(*named.features().Get(n::kName)));
  }

  // Looked up once per spelling: each look-up copies and sorts the IDs.
  const auto known = request->known.emplace(spelling, "");
  if (known.second) {
    const std::vector<std::string> ids =
        request->user_lexicon.GetWordIdsForSpelling(spelling);
    if (!ids.empty()) known.first->second = ids[0];
  }
  if (!known.first->second.empty()) {
    word->features().SetString(n::kName, known.first->second);
    return true;
  }

  const std::string language = TextOf(*params()->Get("language"));
  const std::string word_id = FreshWordId(request, spelling, language);

  const std::string pronunciation = Pronounce(spelling);
  if (pronunciation.empty()) {
    LYRRA_LOG_ERROR("fst g2p: Failed to decode the EXL word at position %d",
                    position);
    return false;
  }

  LexiconProto::Entry entry;
  entry.set_id(word_id);
  entry.set_c(kEntryClass);
  LexiconProto::Pronunciation* variant = entry.add_p();
  const bool combined =
      lexicon() != nullptr && lexicon()->type() == kLexiconTypeCombined;
  variant->set_id(combined ? language + ".0" : "0");
  variant->set_v(pronunciation);
  LexiconProto::Spelling* written = entry.add_s();
  written->set_id(language + ".0");
  written->set_v(spelling);
  const auto added =
      request->added_at.emplace(word_id, request->added.w_size());
  if (added.second) {
    *request->added.add_w() = std::move(entry);
  } else {
    *request->added.mutable_w(added.first->second) = std::move(entry);
  }
  word->features().SetString(n::kName, word_id);
  return true;
}

LYRRA_REGISTER_TEXT_NORMALIZER_MODULE(FstG2P);

}  // namespace lyrra
}  // namespace speech
