#include "engine/text_normalizer/g2p/fst_g2p.h"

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

bool FstG2P::Process(SynthesisOutput* output) {
  if (output->utterance == nullptr) return true;
  for (LinguisticItem* word = output->utterance->word_stream()->head();
       word != nullptr; word = word->next()) {
    if (TextOf(*word->features().Get(n::kName)) != n::kWordExl) continue;
    if (!PronounceWord(word, &output->user_lexicon)) return false;
  }
  return true;
}

std::string FstG2P::Pronounce(const std::string& spelling) const {
  std::vector<std::string> phones;
  if (decoder_ == nullptr || !decoder_->Decode(spelling, true, &phones)) {
    LYRRA_LOG_ERROR("fst g2p: Failed to decode \"%s\"", spelling.c_str());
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

bool FstG2P::PronounceWord(LinguisticItem* word,
                           CombinedLexicon* user_lexicon) {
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

  const std::vector<std::string> known =
      user_lexicon->GetWordIdsForSpelling(spelling);
  if (!known.empty()) {
    word->features().SetString(n::kName, known[0]);
    return true;
  }

  const std::string language = TextOf(*params()->Get("language"));
  std::string word_id = StringToLower(spelling);
  for (int counter = 1;
       (lexicon() != nullptr && lexicon()->ContainsPron(word_id, language)) ||
       user_lexicon->ContainsPron(word_id, language);
       ++counter) {
    word_id += IntToString(counter);
  }

  const std::string pronunciation = Pronounce(spelling);
  if (pronunciation.empty()) return false;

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
  user_lexicon->AddOrReplaceEntry(entry);
  word->features().SetString(n::kName, word_id);
  return true;
}

LYRRA_REGISTER_TEXT_NORMALIZER_MODULE(FstG2P);

}  // namespace lyrra
}  // namespace speech
