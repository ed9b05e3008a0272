#include "engine/text_normalizer/tokenizer/tokenizer_basic.h"

#include <wctype.h>

#include <algorithm>

#include "engine/common/core/utf8_util.h"
#include "engine/text_normalizer/core/normalizer_items.h"
#include "engine/text_normalizer/tokenizer/ctype_locale.h"

namespace speech {
namespace lyrra {
namespace {

namespace n = normalizer;

// One character of the text being split.
struct Character {
  int32_t code_point;
  // Its position in the input text, in code points.
  int input_position;
  // False for characters a replacement inserted.
  bool replaceable;
};

std::string Encode(int32_t code_point) {
  char bytes[8];
  int size = 0;
  if (!EncodeCodePoint(code_point, &size, bytes)) return std::string();
  return std::string(bytes, size);
}

// The encoding name of "text_norm.encoding"; "" when absent.
std::string EncodingName(const TreeMap* params) {
  if (params == nullptr || !params->HasPath("text_norm.encoding")) return "";
  const Val* value = params->GetPath("text_norm.encoding");
  return value->type() == Val::STRING ? value->GetString() : "";
}

const std::vector<std::string>* StringList(const TreeMap& params,
                                           const char* path) {
  if (!params.HasPath(path)) return nullptr;
  const Val* value = params.GetPath(path);
  return value->type() == Val::STRING_LIST ? value->GetStringList() : nullptr;
}

}  // namespace

TokenizerBasic::TokenizerBasic()
    : word_internal_({'\''}), locale_(CtypeLocale::ForName("")) {}

bool TokenizerBasic::Setup(const TreeMap* params) {
  locale_ = CtypeLocale::ForName(EncodingName(params));
  if (params == nullptr || !params->HasPath("text_norm.tokenizer.utf8")) {
    return true;
  }
  const std::vector<std::string>* names =
      StringList(*params, "text_norm.escape.special_sequences");
  const std::vector<std::string>* texts =
      StringList(*params, "text_norm.escape.special_chars");
  const Val* table = params->GetPath("text_norm.tokenizer.utf8");
  if (names == nullptr || texts == nullptr || table->type() != Val::FEATS) {
    return true;
  }
  // Unpaired escape names are dropped.
  for (size_t k = 0; k < std::min(names->size(), texts->size()); ++k) {
    escapes_[(*names)[k]] = (*texts)[k];
  }
  for (const auto& entry : table->GetFeats()->features()) {
    if (entry.second->type() != Val::FEATS) continue;
    const TreeMap& replacement = *entry.second->GetFeats();
    if (!replacement.Contains("chars") ||
        replacement.Get("chars")->type() != Val::STRING) {
      continue;
    }
    const auto escape = escapes_.find(entry.first);
    const std::vector<int32_t> text = Utf8ToCodePoints(
        escape == escapes_.end() ? entry.first : escape->second);
    // An empty replacement would delete characters; it is not used.
    if (text.empty()) continue;
    for (int32_t c : Utf8ToCodePoints(replacement.Get("chars")->GetString())) {
      replacements_.emplace(c, text);
    }
  }
  return true;
}

TokenizerBasic::Class TokenizerBasic::Classify(int32_t c, int32_t prev,
                                               int32_t next) const {
  const wint_t w = static_cast<wint_t>(c);
  if (iswspace_l(w, locale_)) return kSpace;
  if (iswdigit_l(w, locale_)) return kNum;
  if (iswalpha_l(w, locale_)) return kWord;
  if (std::find(word_internal_.begin(), word_internal_.end(), c) !=
          word_internal_.end() &&
      iswalpha_l(static_cast<wint_t>(prev), locale_) &&
      iswalpha_l(static_cast<wint_t>(next), locale_)) {
    return kWord;
  }
  if (iswpunct_l(w, locale_)) return kPunct;
  if (c == 0) return kEnd;
  return kOther;
}

int TokenizerBasic::Tokenize(LinguisticUtterance* utterance,
                             const std::string& text, bool add_phrase_breaks,
                             const std::string& foreign_language) {
  if (utterance == nullptr) return 0;
  static const char* const kTypeNames[] = {"", n::kTypeNum, n::kTypeWord,
                                           n::kTypePunct, "", n::kTypeOther};
  LinguisticStream* tokens = utterance->token_stream();
  int count = 0;
  LinguisticItem* last = nullptr;
  if (add_phrase_breaks) {
    last = tokens->AppendNew();
    TreeMap& features = last->features();
    features.SetString(n::kType, n::kTypePunct);
    features.SetString(n::kName, "");
    features.SetInt(n::kStartChar, 0);
    features.SetInt(n::kEndChar, 0);
    features.Set(n::kPhraseBreak, Val::NewBool(true));
    features.SetString(n::kOrigString, text);
    count = 1;
  }

  const std::vector<int32_t> input = Utf8ToCodePoints(text);
  const int input_size = static_cast<int>(input.size());
  std::vector<Character> chars;
  chars.reserve(input.size());
  for (int i = 0; i < input_size; ++i) chars.push_back({input[i], i, true});

  Class state = kSpace;
  std::string run;
  int run_first = 0;
  int run_end = 0;
  int32_t prev = 0;
  for (size_t i = 0; i <= chars.size(); ++i) {
    const bool inside = i < chars.size();
    const int32_t next = i + 1 < chars.size() ? chars[i + 1].code_point : 0;
    int32_t c = inside ? chars[i].code_point : 0;
    if (inside && chars[i].replaceable) {
      const auto replacement = replacements_.find(c);
      if (replacement != replacements_.end()) {
        const std::vector<int32_t>& r = replacement->second;
        const int position = chars[i].input_position;
        chars[i] = {r[0], position, false};
        std::vector<Character> inserted;
        for (size_t k = 1; k < r.size(); ++k) {
          inserted.push_back({r[k], position, false});
        }
        chars.insert(chars.begin() + i + 1, inserted.begin(), inserted.end());
        c = r[0];
      }
    }
    const std::string current = inside ? Encode(c) : std::string();
    const int position = inside ? chars[i].input_position : input_size;
    const Class cls = Classify(c, prev, next);
    if (cls == state && state != kPunct) {
      run += current;
      run_end = position + 1;
    } else {
      if (state == kNum || state == kWord || state == kPunct ||
          state == kOther) {
        last = tokens->AppendNew();
        TreeMap& features = last->features();
        features.SetString(n::kType, kTypeNames[state]);
        features.SetString(n::kName, run);
        features.SetInt(n::kStartChar, run_first);
        features.SetInt(n::kEndChar, run_end);
        if (!foreign_language.empty()) {
          features.SetString(n::kForeignLanguage, foreign_language);
        }
        ++count;
      } else if (state == kSpace && i > 0 && !run.empty() && last != nullptr) {
        last->features().SetString(n::kTrailingFiller, run);
        last->features().Set(n::kNextSpace, Val::NewBool(true));
      }
      run = current;
      run_first = position;
      run_end = position + 1;
    }
    state = cls;
    prev = c;
  }

  if (add_phrase_breaks) {
    LinguisticItem* end = tokens->AppendNew();
    TreeMap& features = end->features();
    features.SetString(n::kType, n::kTypePunct);
    features.SetString(n::kName, "");
    features.SetInt(n::kStartChar, input_size + 1);
    features.SetInt(n::kEndChar, input_size + 1);
    features.Set(n::kPhraseBreak, Val::NewBool(true));
    ++count;
  }
  return count;
}

std::unique_ptr<LinguisticUtterance> TokenizerBasic::TokenizeText(
    const std::string& text) {
  std::unique_ptr<LinguisticUtterance> utterance(new LinguisticUtterance);
  Tokenize(utterance.get(), text, true, "");
  return utterance;
}

}  // namespace lyrra
}  // namespace speech
