/*
 * Shared base of the language verbalisers. Free helpers read a token's typed features and parse
 * fields, logging the ones that are missing. Setup loads per-language tables from the params.
 * Process turns each token into words by its type, dispatching NAW tokens by semiotic class to the
 * language's Verbalize handlers. It then carries alternatives over to words, groups tokens into
 * phrases around silences and removes words whose IDs no lexicon holds. Setup must run before
 * Process, since its tables are read throughout.
 */
#include "engine/text_normalizer/verbalize/verbalize_controller.h"

#include <algorithm>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/common/core/utf8_util.h"
#include "engine/ling_arch/item_features.h"

namespace speech {
namespace lyrra {

namespace {

// TypeName indexes these by the Val type number, so the entries are in that numbering, up to
// Val::BOOL.
const char* const kTypeNames[] = {
    "unset", "int",      "float", "string", "list", "string list",
    "float list", "int list", "void", "map", "bool"};

const char* TypeName(int type) {
  // A negative number or one past BOOL prints as "unknown".
  if (type >= 0 && type <= Val::BOOL) return kTypeNames[type];
  return "unknown";
}

// The token's "name" for messages; "?" when it has no text name.
std::string NameForLog(const LinguisticItem* token) {
  const TreeMap::FeatureMap& features = token->features().features();
  auto it = features.find("name");
  if (it == features.end() || it->second->type() != Val::STRING) return "?";
  return it->second->GetString();
}

// A silent lookup: null for a missing feature or one of another type. Callers decide whether to
// log.
const Val* Feature(const TreeMap& map, const std::string& name, int type) {
  auto it = map.features().find(name);
  if (it == map.features().end() || it->second->type() != type) return nullptr;
  return it->second;
}

// A STRING_LIST under `name` of `map` (a FEATS level), or null.
const std::vector<std::string>* StringList(const TreeMap& map,
                                           const std::string& name) {
  const Val* val = Feature(map, name, Val::STRING_LIST);
  return val == nullptr ? nullptr : val->GetStringList();
}

const std::string* TokenString(const LinguisticItem* token,
                               const std::string& name) {
  const Val* val = TokenFeature(token, name, Val::STRING);
  return val == nullptr ? nullptr : &val->GetString();
}

void SetBool(LinguisticItem* item, const std::string& name, bool value) {
  item->features().Set(name, Val::NewBool(value));
}

}  // namespace

// Logs the token's name and the expected type when the feature is missing or of another type.
const Val* TokenFeature(const LinguisticItem* token, const std::string& name,
                        int type) {
  const Val* val = Feature(token->features(), name, type);
  if (val == nullptr) {
    LYRRA_LOG_ERROR("Token \"%s\" has no %s feature \"%s\"",
                    NameForLog(token).c_str(), TypeName(type), name.c_str());
  }
  return val;
}

const Val* ParseField(const LinguisticItem* token, const std::string& name,
                      int type) {
  // A missing parse map is logged once through TokenFeature, and the field is then not looked for.
  const Val* parse = TokenFeature(token, "parse", Val::FEATS);
  if (parse == nullptr) return nullptr;
  const Val* val = Feature(*parse->GetFeats(), name, type);
  if (val == nullptr) {
    LYRRA_LOG_ERROR("Token \"%s\" has no %s parse field \"%s\"",
                    NameForLog(token).c_str(), TypeName(type), name.c_str());
  }
  return val;
}

bool ParseString(const LinguisticItem* token, const std::string& name,
                 std::string* value) {
  const Val* val = ParseField(token, name, Val::STRING);
  if (val == nullptr) return false;
  *value = val->GetString();
  return true;
}

bool ParseInt(const LinguisticItem* token, const std::string& name,
              int64_t* value) {
  const Val* val = ParseField(token, name, Val::INT);
  if (val == nullptr) return false;
  *value = val->GetInt();
  return true;
}

// Silent, and true for a field of any type.
bool HasParseField(const LinguisticItem* token, const std::string& name) {
  const Val* parse = Feature(token->features(), "parse", Val::FEATS);
  return parse != nullptr && parse->GetFeats()->features().count(name) != 0;
}

// The field of any type, or null without logging.
const Val* ParseValue(const LinguisticItem* token, const std::string& name) {
  const Val* parse = Feature(token->features(), "parse", Val::FEATS);
  if (parse == nullptr) return nullptr;
  auto it = parse->GetFeats()->features().find(name);
  return it == parse->GetFeats()->features().end() ? nullptr : it->second;
}

const Val* OptionalParseField(const LinguisticItem* token,
                              const std::string& name, int type) {
  // An absent field gives null without logging, while a present field of another type is logged
  // through ParseField. This is how the optional readers tell silent failures from logged ones.
  if (!HasParseField(token, name)) return nullptr;
  return ParseField(token, name, type);
}

bool OptionalParseInt(const LinguisticItem* token, const std::string& name,
                      int64_t* value) {
  const Val* val = OptionalParseField(token, name, Val::INT);
  if (val == nullptr) return false;
  *value = val->GetInt();
  return true;
}

bool OptionalParseString(const LinguisticItem* token, const std::string& name,
                         std::string* value) {
  const Val* val = OptionalParseField(token, name, Val::STRING);
  if (val == nullptr) return false;
  *value = val->GetString();
  return true;
}

bool NonEmptyParseString(const LinguisticItem* token, const std::string& name,
                         std::string* value) {
  // An empty string counts as false, although *value has already been set to it.
  return OptionalParseString(token, name, value) && !value->empty();
}

VerbalizeController::VerbalizeController(TreeMap* params, Lexicon* lexicon)
    : TextNormalizerModule(params, lexicon) {
  // A non-text language is fatal. The case converter built for it lower-cases WORD and HOM names
  // in Process.
  const Val* language = params->Get("language");
  if (language->type() != Val::STRING) {
    LYRRA_LOG_FATAL("Params: 'language' is not a text");
  }
  case_converter_.reset(new Utf8CaseConverter(language->GetString()));
}

VerbalizeController::~VerbalizeController() = default;

bool VerbalizeController::Setup() {
  const TreeMap& params = *this->params();
  const Val* code = Feature(params, "language_code", Val::STRING);
  if (code == nullptr) {
    LYRRA_LOG_ERROR("Params: missing definition for 'language_code'");
    return false;
  }
  // For example, code "de" gives the root "text_norm.verbalize.de". The measure, currency and list
  // tables are read from there.
  const std::string root = "text_norm.verbalize." + code->GetString();
  if (!params.HasPath(root) || params.GetPath(root)->type() != Val::FEATS) {
    LYRRA_LOG_ERROR("Missing verbalization definitions in params");
    return false;
  }
  const TreeMap& language = *params.GetPath(root)->GetFeats();
  const Val* measure = Feature(language, "measure", Val::FEATS);
  if (measure == nullptr) {
    LYRRA_LOG_ERROR("Missing defintions for measure verbalization definitions");
    return false;
  }
  // Kept as a pointer into the params tree, not copied.
  measure_table_ = measure->GetFeats();
  const Val* currency = Feature(language, "currency", Val::FEATS);
  if (currency == nullptr) {
    LYRRA_LOG_ERROR(
        "Missing defintions for currency verbalization definitions");
    return false;
  }
  currency_table_ = currency->GetFeats();

  // A missing phrase_punct is logged but does not fail Setup, and IsSilence then has no
  // punctuation to break on.
  if (const std::vector<std::string>* punct =
          StringList(language, "phrase_punct")) {
    phrase_punct_.insert(punct->begin(), punct->end());
  } else {
    LYRRA_LOG_ERROR("Missing definitions for phrase break punct definitions");
  }

  // The first place looked at is named by "language", not "language_code".
  negative_number_wordid_.clear();
  const Val* name = Feature(params, "language", Val::STRING);
  const std::string by_language = "text_norm.verbalize." + name->GetString() +
                                  ".negative_number_wordid";
  const std::string by_code = root + ".negative_number_wordid";
  // The language-named path wins over the code-named one. When neither holds a text value, the
  // word ID stays empty.
  for (const std::string& path : {by_language, by_code}) {
    if (params.HasPath(path) &&
        params.GetPath(path)->type() == Val::STRING) {
      negative_number_wordid_ = params.GetPath(path)->GetString();
      break;
    }
  }

  if (const std::vector<std::string>* spaced =
          StringList(language, "phrase_punct_spaced")) {
    phrase_punct_spaced_.insert(spaced->begin(), spaced->end());
  }

  const std::vector<std::string>* spellings =
      StringList(language, "verbatim_spellings");
  // Missing spellings or word IDs only warn, and Setup still succeeds with verbatim_table_
  // unchanged.
  if (spellings == nullptr) {
    LYRRA_LOG_WARNING("Missing verbatim spellings definitions");
    return true;
  }
  const std::vector<std::string>* word_ids =
      StringList(language, "verbatim_wordids");
  if (word_ids == nullptr) {
    LYRRA_LOG_WARNING("Missing verbatim wordids definitions");
    return true;
  }
  // On a length mismatch, the two lists are printed side by side, the shorter padded with blanks,
  // and Setup fails.
  if (spellings->size() != word_ids->size()) {
    LYRRA_LOG_ERROR(
        "Verbatim definitions have different number of spellings and "
        "wordids: %d vs %d",
        static_cast<int>(spellings->size()),
        static_cast<int>(word_ids->size()));
    const size_t lines = std::max(spellings->size(), word_ids->size());
    for (size_t i = 0; i < lines; ++i) {
      LogPrint("%20s %20s\n",
               i < spellings->size() ? (*spellings)[i].c_str() : "",
               i < word_ids->size() ? (*word_ids)[i].c_str() : "");
    }
    return false;
  }
  verbatim_table_.clear();
  // Spellings pair with word IDs by position. When a spelling repeats, its later word ID wins.
  for (size_t i = 0; i < spellings->size(); ++i) {
    verbatim_table_[(*spellings)[i]] = (*word_ids)[i];
  }
  return true;
}

// Splits text on spaces, skipping runs of them, and appends one word per piece that carries the
// token's "type": "a  b " gives two words. Returns the last word appended. It returns null when
// the text has no words, or when the token has no text "type", which TokenString logs.
LinguisticItem* VerbalizeController::AppendWords(LinguisticUtterance* utterance,
                                                 LinguisticItem* token,
                                                 const std::string& text) {
  const std::string* type = TokenString(token, "type");
  if (type == nullptr) return nullptr;
  LinguisticItem* last = nullptr;
  size_t start = 0;
  while (start < text.size()) {
    if (text[start] == ' ') {
      ++start;
      continue;
    }
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    last = utterance->word_stream()->AppendNew();
    // Extending the token's last daughter to each new word links the token to the words it
    // produced. CarryAlternatives, MakePhrases and the voicemod copy follow that link.
    token->SetLastDaughter(last);
    last->features().SetString("name", text.substr(start, end - start));
    last->features().SetString("type", *type);
    start = end;
  }
  return last;
}

// For a non-negative count, every path leaves exactly count fields. A missing currency fills empty
// strings, an unknown code fills its spelled letters, and a known entry is padded or cut. Only the
// known entry returns true.
bool VerbalizeController::LookupCurrency(const TreeMap* parse, int count,
                                         std::vector<std::string>* fields) {
  fields->clear();
  const Val* currency = Feature(*parse, "currency", Val::STRING);
  if (currency == nullptr) {
    LYRRA_LOG_ERROR("Money token has no text parse field \"currency\"");
    fields->assign(count, "");
    return false;
  }
  // Codes are lower-cased before lookup, so "EUR" looks up "eur".
  const std::string code = StringToLower(currency->GetString());
  const std::vector<std::string>* entry = StringList(*currency_table_, code);
  if (entry == nullptr) {
    LYRRA_LOG_WARNING("Params does not contain a definition for currency \"%s\"",
                      code.c_str());
    std::string spelled;
    // An unknown code is spelled letter by letter, so "xy" gives " x_letter y_letter". The leading
    // blank is harmless because AppendWords skips spaces.
    for (char c : code) {
      spelled += ' ';
      spelled += c;
      spelled += "_letter";
    }
    fields->assign(count, spelled);
    return false;
  }
  *fields = *entry;
  if (static_cast<int>(fields->size()) != count) {
    LYRRA_LOG_WARNING("Params definition for currency \"%s\" has wrong length",
                      code.c_str());
    // A longer entry is cut and a shorter one padded with empty strings, and the result still
    // returns true.
    fields->resize(count);
  }
  return true;
}

void VerbalizeController::VerbalizeRange(LinguisticUtterance* /*utterance*/,
                                         LinguisticItem* token) {
  LYRRA_LOG_ERROR("Can't yet verbalise tokens %s of type range\n",
                  NameForLog(token).c_str());
}

const std::vector<std::string>* VerbalizeController::MeasureEntry(
    const std::string& units, size_t min_size) const {
  const std::vector<std::string>* entry = StringList(*measure_table_, units);
  // An entry shorter than min_size is treated as missing, with the same warning.
  if (entry == nullptr || entry->size() < min_size) {
    LYRRA_LOG_WARNING("Params does not contain a definition for measure \"%s\"",
                      units.c_str());
    return nullptr;
  }
  return entry;
}

// Works byte by byte, so a multibyte UTF-8 character is looked up one byte at a time. Digits go
// through digit_words and other bytes through the verbatim table, and unknown bytes are warned
// about and dropped. Each word is followed by a blank: if digit_words(1) is "one", then "1" gives
// "one ".
std::string VerbalizeController::SpellBytes(
    const std::string& text,
    const std::function<std::string(int digit)>& digit_words) const {
  std::string result;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      result += digit_words(c - '0') + " ";
      continue;
    }
    const std::string spelling(1, c);
    const std::string* word_id = VerbatimWordId(spelling);
    if (word_id == nullptr) {
      LYRRA_LOG_WARNING("Failed to find verbatim rule for character %s",
                        spelling.c_str());
      continue;
    }
    result += *word_id + " ";
  }
  return result;
}

const std::string* VerbalizeController::VerbatimWordId(
    const std::string& spelling) const {
  auto it = verbatim_table_.find(spelling);
  return it == verbatim_table_.end() ? nullptr : &it->second;
}

void VerbalizeController::VerbalizeVerbatim(LinguisticUtterance* utterance,
                                            LinguisticItem* token) {
  std::string text;
  if (!ParseString(token, "verbatim", &text)) return;
  // Unlike SpellBytes, this looks up whole UTF-8 characters and appends each character's words at
  // once.
  for (const std::string& character : SplitUtf8Characters(text)) {
    auto it = verbatim_table_.find(character);
    if (it == verbatim_table_.end()) {
      LYRRA_LOG_WARNING("Failed to find verbatim rule for character %s",
                        character.c_str());
      continue;
    }
    AppendWords(utterance, token, it->second);
  }
}

// True for any token but the first whose name starts with an ASCII capital and has no other ASCII
// capital. "Paris" passes, while "NASA" and "paris" do not.
bool VerbalizeController::IsProperName(const LinguisticItem* token) {
  if (token->prev() == nullptr) return false;
  const std::string* name = TokenString(token, "name");
  if (name == nullptr || name->empty()) return false;
  if ((*name)[0] < 'A' || (*name)[0] > 'Z') return false;
  return std::none_of(name->begin() + 1, name->end(),
                      [](char c) { return c >= 'A' && c <= 'Z'; });
}

void VerbalizeController::Dispatch(LinguisticUtterance* utterance,
                                   LinguisticItem* token,
                                   const std::string& semiotic_class) {
  const std::string& c = semiotic_class;
  if (c == "digit") {
    VerbalizeDigit(utterance, token, false);
  } else if (c == "cardinal") {
    // Cardinals pass full_one as true and digits pass false.
    VerbalizeCardinal(utterance, token, true);
  } else if (c == "real" || c == "decimal") {
    VerbalizeDecimal(utterance, token);
  } else if (c == "ordinal") {
    VerbalizeOrdinal(utterance, token);
  } else if (c == "measure" || c == "measure1") {
    VerbalizeMeasure(utterance, token);
  } else if (c == "percent") {
    VerbalizePercent(utterance, token);
  } else if (c == "electronic") {
    VerbalizeElectronic(utterance, token);
  } else if (c == "score") {
    VerbalizeScore(utterance, token);
  } else if (c == "date") {
    VerbalizeDate(utterance, token);
  } else if (c == "time") {
    VerbalizeTime(utterance, token);
  } else if (c == "fraction") {
    VerbalizeFraction(utterance, token);
  } else if (c == "lseq") {
    VerbalizeLetters(utterance, token);
  } else if (c == "money") {
    VerbalizeMoney(utterance, token);
  } else if (c == "range") {
    VerbalizeRange(utterance, token);
  } else if (c == "telephone") {
    VerbalizeTelephone(utterance, token);
  } else if (c == "misc" || c == "verbatim") {
    VerbalizeVerbatim(utterance, token);
  } else if (c == "spoken_punct") {
    // These two classes read their parse field silently and log once when it is missing, so no
    // words are added.
    const Val* punct = Feature(token->features(), "parse", Val::FEATS);
    const Val* name = punct == nullptr ? nullptr
                                       : Feature(*punct->GetFeats(),
                                                 "punct_name", Val::STRING);
    if (name == nullptr) {
      LYRRA_LOG_ERROR("No name set for punctuation %s\n",
                      NameForLog(token).c_str());
    } else {
      AppendWords(utterance, token, name->GetString());
    }
  } else if (c == "city_state") {
    const Val* parse = Feature(token->features(), "parse", Val::FEATS);
    const Val* state = parse == nullptr
                           ? nullptr
                           : Feature(*parse->GetFeats(), "state", Val::STRING);
    if (state == nullptr) {
      LYRRA_LOG_ERROR("No name set for state %s\n", NameForLog(token).c_str());
    } else {
      AppendWords(utterance, token, state->GetString());
    }
  } else {
    // An unknown class is logged and adds no words.
    LYRRA_LOG_ERROR("Can't yet verbalise tokens %s of type %s\n",
                    NameForLog(token).c_str(), c.c_str());
  }
}

bool VerbalizeController::IsSilence(const LinguisticUtterance& utterance,
                                    const LinguisticItem* token) const {
  const LinguisticStream* words = utterance.word_stream();
  // An empty word stream gives true, so the utterance opens with "sil".
  if (words->tail() == nullptr) return true;
  const std::string* name = TokenString(token, "name");
  if (name == nullptr) return false;
  const bool last_token = token->next() == nullptr;
  const Val* last_name = Feature(words->tail()->features(), "name", Val::STRING);
  // Phrase punctuation and the final token give a silence only when the last word is not already
  // "sil", which avoids two in a row.
  if (last_name == nullptr || last_name->GetString() != "sil") {
    if (phrase_punct_.count(*name) != 0 || last_token) return true;
  }
  // A spaced punctuation mark with spaces on both sides gives a silence even right after one. It
  // must not be the first or the last token.
  const bool spaced = token->prev() != nullptr &&
                      token->prev()->features().IsTrue("next_space") &&
                      !last_token && token->features().IsTrue("next_space") &&
                      phrase_punct_spaced_.count(*name) != 0;
  if (spaced) return true;
  // The last token also gives a silence when only one word exists so far.
  return words->Size() == 1 && last_token;
}

std::vector<std::string> VerbalizeController::WordIdsForSpelling(
    SynthesisOutput* output, const std::string& spelling) {
  // A user lexicon sent with the output is checked first and wins whenever it indexes the
  // spelling.
  if (output->user_lexicon.HasIndexedSpelling(spelling)) {
    return output->user_lexicon.GetWordIdsForSpelling(spelling);
  }
  return lexicon()->GetWordIdsForSpelling(spelling);
}

bool VerbalizeController::Process(SynthesisOutput* output) {
  LinguisticUtterance* utterance = output->utterance.get();
  LinguisticStream* words = utterance->word_stream();
  for (LinguisticItem* token = utterance->token_stream()->head();
       token != nullptr; token = token->next()) {
    const std::string* type = TokenString(token, "type");
    // TokenString logs a token without a text "type" before it is skipped.
    if (type == nullptr) continue;
    if (*type == "PUNCT") {
      if (IsSilence(*utterance, token)) AppendWords(utterance, token, "sil");
    } else if (*type == "NAW") {
      const Val* status = Feature(token->features(), "status", Val::STRING);
      // A missing status or one of "skip" skips the token without logging.
      if (status == nullptr || status->GetString() == "skip") continue;
      const std::string* semiotic_class = TokenString(token, "semiotic_class");
      if (semiotic_class == nullptr) continue;
      // The tail is remembered so that the words Dispatch appended can be found and given the
      // class, since the handlers return nothing.
      LinguisticItem* before = words->tail();
      Dispatch(utterance, token, *semiotic_class);
      LinguisticItem* word = before == nullptr ? words->head() : before->next();
      for (; word != nullptr; word = word->next()) {
        word->features().SetString("semiotic_class", *semiotic_class);
      }
    } else if (*type == "HOM") {
      const std::string* name = TokenString(token, "name");
      const std::string* spelling = TokenString(token, "spelling");
      if (name == nullptr || spelling == nullptr) continue;
      // Never null here: the token has a text type and "HOM" is one word. The token's own
      // homographs win over a lexicon lookup of its lower-cased name.
      LinguisticItem* word = AppendWords(utterance, token, "HOM");
      word->features().SetString("spelling", *spelling);
      const Val* homographs =
          Feature(token->features(), "homographs", Val::STRING_LIST);
      word->features().Set(
          "homographs",
          new Val(homographs != nullptr
                      ? *homographs->GetStringList()
                      : WordIdsForSpelling(output,
                                           case_converter_->ToLower(*name))));
      if (IsProperName(token)) SetBool(words->tail(), "proper", true);
    } else if (*type == "WORD") {
      const std::string* name = TokenString(token, "name");
      if (name == nullptr) continue;
      const std::string spelling = case_converter_->ToLower(*name);
      const Val* wordid = Feature(token->features(), "wordid", Val::STRING);
      // An explicit wordid wins over the lexicon and may hold several blank-separated IDs. variant
      // and spelling go only on the last of them.
      if (wordid != nullptr) {
        LinguisticItem* last =
            AppendWords(utterance, token, wordid->GetString());
        if (last != nullptr) {
          const Val* variant =
              Feature(token->features(), "variant", Val::STRING);
          if (variant != nullptr) {
            last->features().SetString("variant", variant->GetString());
          }
          last->features().SetString("spelling", spelling);
        }
      } else {
        std::vector<std::string> ids = WordIdsForSpelling(output, spelling);
        if (ids.empty()) {
          LYRRA_LOG_ERROR("No entry in lexicon found for spelling %s\n",
                          spelling.c_str());
          // A WORD with no lexicon entry ends the whole pass with false. CarryAlternatives,
          // MakePhrases and CheckWordIds are then skipped for this utterance. When several IDs
          // exist, only the first is used.
          return false;
        }
        LinguisticItem* word = AppendWords(utterance, token, ids[0]);
        if (word != nullptr) word->features().SetString("spelling", spelling);
      }
      if (IsProperName(token) && words->tail() != nullptr) {
        SetBool(words->tail(), "proper", true);
      }
    } else if (*type == "EXL") {
      AppendWords(utterance, token, "EXL");
      if (IsProperName(token)) SetBool(words->tail(), "proper", true);
    }

    // The token's voicemod map is merged into every word the token produced.
    const Val* voicemod = Feature(token->features(), "voicemod", Val::FEATS);
    if (voicemod != nullptr) {
      for (LinguisticItem* word : Daughters(token)) {
        TreeMap* copy = word->features().AddFeats("voicemod");
        if (copy != nullptr) copy->Merge(*voicemod->GetFeats());
      }
    }
  }
  // These steps run after every token has its words, since they read the token-word links.
  // CheckWordIds runs last, and Process returns true even when it removed words.
  CarryAlternatives(utterance);
  MakePhrases(utterance);
  std::string removed;
  CheckWordIds(output, &removed);
  return true;
}

// Turns each token's "alternative" map (span, key, dsp) into word terms. The map goes on the first
// word of the first token from here on that has words. Its span counts to the last word of the
// last token at or before the token's index plus span that has words. For example, token 2 with
// span 1, whose tokens 2 and 3 produced words 4 to 6, gives word 4 a span of 2.
void VerbalizeController::CarryAlternatives(LinguisticUtterance* utterance) {
  for (LinguisticItem* token = utterance->token_stream()->head();
       token != nullptr; token = token->next()) {
    const Val* alternative =
        Feature(token->features(), "alternative", Val::FEATS);
    if (alternative == nullptr) continue;
    const TreeMap& fields = *alternative->GetFeats();
    const Val* span = Feature(fields, "span", Val::INT);
    const Val* key = Feature(fields, "key", Val::INT);
    const Val* dsp = Feature(fields, "dsp", Val::BOOL);
    // An alternative missing any of the three typed fields is logged and skipped.
    if (span == nullptr || key == nullptr || dsp == nullptr) {
      LYRRA_LOG_ERROR("Token \"%s\" has a malformed alternative",
                      NameForLog(token).c_str());
      continue;
    }
    LinguisticItem* with_words = token;
    while (with_words != nullptr && with_words->first_daughter() == nullptr) {
      with_words = with_words->next();
    }
    if (with_words == nullptr) continue;
    LinguisticItem* first = with_words->first_daughter();
    const int64_t end_index =
        static_cast<int64_t>(LinguisticItem::Index(token)) + span->GetInt();
    // An end index outside the int range is skipped rather than narrowed.
    if (end_index < 0 || end_index > INT32_MAX) continue;
    LinguisticItem* end =
        utterance->token_stream()->ItemAt(static_cast<int>(end_index));
    while (end != nullptr && end->last_daughter() == nullptr) end = end->prev();
    if (end == nullptr) continue;
    LinguisticItem* last = end->last_daughter();
    TreeMap* target = first->features().AddFeats("alternative");
    if (target == nullptr) continue;
    target->Set("key", Val::NewInt(key->GetInt()));
    target->Set("dsp", Val::NewBool(dsp->GetBool()));
    target->Set("span", Val::NewInt(LinguisticItem::Index(last) -
                                    LinguisticItem::Index(first)));
  }
}

// Splits the token stream at tokens whose only word is "sil". Each run of tokens before such a
// token becomes a "phrase" item, and each silence token gets its own "sil" item. Tokens after the
// last silence are covered by extending the last phrase item to the stream's final token.
void VerbalizeController::MakePhrases(LinguisticUtterance* utterance) {
  LinguisticStream* phrases = utterance->phrase_stream();
  LinguisticItem* start = utterance->token_stream()->head();
  bool ended = false;
  for (LinguisticItem* token = start; token != nullptr;) {
    LinguisticItem* next = token->next();
    LinguisticItem* word = token->first_daughter();
    const bool silence =
        word != nullptr && word == token->last_daughter() &&
        Feature(word->features(), "name", Val::STRING) != nullptr &&
        word->features().Get("name")->GetString() == "sil";
    if (silence) {
      // A silence at the start, or right after another silence, adds no empty phrase.
      if (token != start) {
        LinguisticItem* phrase = phrases->AppendNew();
        phrase->features().SetString("name", "phrase");
        phrase->SetFirstDaughter(start);
        phrase->SetLastDaughter(token->prev());
      }
      LinguisticItem* sil = phrases->AppendNew();
      sil->features().SetString("name", "sil");
      sil->SetFirstDaughter(token);
      start = next;
      if (next == nullptr) ended = true;
    }
    token = next;
  }
  if (!ended && phrases->tail() != nullptr) {
    phrases->tail()->SetLastDaughter(utterance->token_stream()->tail());
  }
}

// Removes each word whose name is not "EXL" or "HOM" and is not a word ID in either lexicon. The
// next word is saved before the current one is unlinked and deleted. Returns false, with a warning
// that lists the removed IDs, when anything was removed.
bool VerbalizeController::CheckWordIds(SynthesisOutput* output,
                                       std::string* removed) {
  removed->clear();
  LinguisticItem* word = output->utterance->word_stream()->head();
  while (word != nullptr) {
    LinguisticItem* next = word->next();
    const Val* name = Feature(word->features(), "name", Val::STRING);
    // A word without a text name is checked as the empty ID.
    const std::string id = name == nullptr ? "" : name->GetString();
    if (id != "EXL" && id != "HOM" && !lexicon()->ContainsWordId(id) &&
        !output->user_lexicon.ContainsWordId(id)) {
      *removed += id + " ";
      word->Unlink();
      delete word;
    }
    word = next;
  }
  if (removed->empty()) return true;
  LYRRA_LOG_WARNING("Illegal wordids generated: [%s]", removed->c_str());
  return false;
}

}  // namespace lyrra
}  // namespace speech
