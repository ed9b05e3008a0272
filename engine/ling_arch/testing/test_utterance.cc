/*
 * Parses the compact test text described in the header by recursive descent, with one method per
 * grammar level. Each method first appends a new item to its stream of the given utterance, then
 * parses that item's parts and makes them its daughters. All methods share one read position,
 * pos_, which only moves forward. On failure a method logs through Fail and returns false, and the
 * items appended so far stay in the utterance. Names are set before the parenthesized features are
 * applied, so those features can replace a name or a stress. StreamNames reads the names back for
 * checks.
 */
#include "engine/ling_arch/testing/test_utterance.h"

#include <cstring>
#include <vector>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace {

// strchr also finds the terminating '\0', so the '\0' that Peek returns at the end counts as a
// delimiter too.
bool IsDelimiter(char c) {
  return c == ' ' || c == '\t' || c == '\n' || strchr("|+=.-:()", c) != nullptr;
}

void SetName(LinguisticItem* item, const std::string& name) {
  item->features().SetString("name", name);
}

// A null first leaves the parent without daughters, as for a word that has no syllables.
void Parent(LinguisticItem* parent, LinguisticItem* first,
            LinguisticItem* last) {
  if (first == nullptr) return;
  parent->SetFirstDaughter(first);
  parent->SetLastDaughter(last);
}

class Parser {
 public:
  Parser(const std::string& text, bool with_specification,
         LinguisticUtterance* utterance)
      : text_(text), specification_(with_specification), utt_(utterance) {}

  // Empty or blank text succeeds with no phrases. Each '|' must be followed by another phrase, so
  // "a | " fails when that phrase finds no name.
  bool Utterance() {
    SkipBlanks();
    if (AtEnd()) return true;
    while (true) {
      if (!Phrase()) return false;
      SkipBlanks();
      if (AtEnd()) return true;
      if (!Expect('|')) return false;
    }
  }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }

  void SkipBlanks() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n')) {
      ++pos_;
    }
  }

  // Returns false, which the callers pass on as their own result.
  bool Fail(const char* what) {
    LYRRA_LOG_ERROR("Test utterance: %s at %d in \"%s\"", what,
                    static_cast<int>(pos_), text_.c_str());
    return false;
  }

  bool Expect(char c) {
    if (Peek() != c) return Fail("unexpected character");
    ++pos_;
    return true;
  }

  // An empty run is an error, as at the end of the text or right after '=' in "a=".
  bool Name(std::string* name) {
    const size_t start = pos_;
    while (!AtEnd() && !IsDelimiter(Peek())) ++pos_;
    *name = text_.substr(start, pos_ - start);
    return !name->empty() || Fail("missing name");
  }

  // An optional "( definitions )"; the definitions are kept for later.
  bool Features(std::string* definitions) {
    definitions->clear();
    if (Peek() != '(') return true;
    const size_t start = ++pos_;
    bool quoted = false;
    // Double quotes toggle, so a ')' inside "..." belongs to the definitions. Reaching the end
    // without a closing ')' fails, as for "a(x 1 ;".
    for (; !AtEnd(); ++pos_) {
      if (Peek() == '"') quoted = !quoted;
      if (Peek() == ')' && !quoted) break;
    }
    if (AtEnd()) return Fail("unclosed '('");
    *definitions = text_.substr(start, pos_ - start);
    ++pos_;
    return true;
  }

  // Called after the item's name or stress is set, so a definition with the same key replaces it.
  bool Apply(const std::string& definitions, LinguisticItem* item) {
    return TreeMap::ParseDefinition(definitions, &item->features(), nullptr) ||
           Fail("bad features");
  }

  bool Phrase() {
    SkipBlanks();
    LinguisticItem* phrase = utt_->phrase_stream()->AppendNew();
    std::string definitions;
    if (!Features(&definitions)) return false;
    SkipBlanks();
    LinguisticItem* first = nullptr;
    LinguisticItem* last = nullptr;
    // Stays true only while every word read is named "sil"; Token clears it otherwise.
    bool all_silence = true;
    do {
      LinguisticItem* token = nullptr;
      if (!Token(&token, &all_silence)) return false;
      if (first == nullptr) first = token;
      last = token;
      SkipBlanks();
    } while (!AtEnd() && Peek() != '|');
    Parent(phrase, first, last);
    // The name is set before Apply, so a "name" definition in the phrase's features wins.
    SetName(phrase, all_silence ? "sil" : "phrase");
    return Apply(definitions, phrase);
  }

  // Words joined by '+' with no blanks between them form one token. For example,
  // "twenty=...+one=..." gives a single token named "twenty one" over two words.
  bool Token(LinguisticItem** token, bool* all_silence) {
    *token = utt_->token_stream()->AppendNew();
    LinguisticItem* first = nullptr;
    LinguisticItem* last = nullptr;
    std::string names;
    while (true) {
      LinguisticItem* word = nullptr;
      if (!Word(&word)) return false;
      // This is read after Word has applied its features, so a word's own "name" definition counts
      // both here and in the silence check.
      const std::string& name = word->features().Get("name")->GetString();
      if (name != "sil") *all_silence = false;
      names += (names.empty() ? "" : " ") + name;
      if (first == nullptr) first = word;
      last = word;
      if (Peek() != '+') break;
      ++pos_;
    }
    Parent(*token, first, last);
    SetName(*token, names);
    return true;
  }

  bool Word(LinguisticItem** word_out) {
    LinguisticItem* word = utt_->word_stream()->AppendNew();
    *word_out = word;
    std::string name, definitions;
    if (!Name(&name) || !Features(&definitions)) return false;
    SetName(word, name);
    LinguisticItem* first = nullptr;
    LinguisticItem* last = nullptr;
    // A bare "sil" gets one implicit syllable; any other word without '=' gets none.
    if (Peek() == '=' || name == "sil") {
      const bool implicit = Peek() != '=';
      if (!implicit) ++pos_;
      while (true) {
        LinguisticItem* syllable = nullptr;
        if (!Syllable(implicit, &syllable)) return false;
        if (first == nullptr) first = syllable;
        last = syllable;
        if (implicit || Peek() != '.') break;
        ++pos_;
      }
    }
    Parent(word, first, last);
    return Apply(definitions, word);
  }

  // `implicit`: the lone syllable "sil" of a bare silence word.
  bool Syllable(bool implicit, LinguisticItem** syllable_out) {
    LinguisticItem* syllable = utt_->syllable_stream()->AppendNew();
    *syllable_out = syllable;
    LinguisticItem* first = nullptr;
    LinguisticItem* last = nullptr;
    // Any phone named "sil" makes the default stress "sil" instead of "0".
    bool has_silence = false;
    while (true) {
      LinguisticItem* phoneme = nullptr;
      if (implicit) {
        phoneme = AddPhoneme("sil");
      } else if (!Phone(&phoneme)) {
        return false;
      }
      if (phoneme->features().Get("name")->GetString() == "sil") {
        has_silence = true;
      }
      if (first == nullptr) first = phoneme;
      last = phoneme;
      if (implicit || Peek() != '-') break;
      ++pos_;
    }
    Parent(syllable, first, last);
    std::string stress = has_silence ? "sil" : "0";
    std::string definitions;
    // Only an explicit syllable takes ":STRESS". A name must follow the ':', so "a=b:" fails.
    if (!implicit && Peek() == ':') {
      ++pos_;
      if (!Name(&stress) || !Features(&definitions)) return false;
    }
    if (stress != "_") syllable->features().SetString("stress", stress);
    return Apply(definitions, syllable);
  }

  LinguisticItem* AddPhoneme(const std::string& name) {
    LinguisticItem* phoneme = utt_->phoneme_stream()->AppendNew();
    SetName(phoneme, name);
    // Each specification unit becomes the only daughter of its phoneme.
    if (specification_) {
      LinguisticItem* unit = utt_->specification_stream()->AppendNew();
      SetName(unit, name);
      Parent(phoneme, unit, unit);
    }
    return phoneme;
  }

  bool Phone(LinguisticItem** phoneme) {
    std::string name, definitions;
    if (!Name(&name) || !Features(&definitions)) return false;
    *phoneme = AddPhoneme(name);
    return Apply(definitions, *phoneme);
  }

  // A reference, so the text must outlive the parser; BuildTestUtterance's temporary parser meets
  // this.
  const std::string& text_;
  const bool specification_;
  LinguisticUtterance* utt_;
  size_t pos_ = 0;
};

}  // namespace

bool BuildTestUtterance(const std::string& text, bool with_specification,
                        LinguisticUtterance* utterance) {
  return Parser(text, with_specification, utterance).Utterance();
}

std::unique_ptr<LinguisticUtterance> MakeTestUtterance(
    const std::string& text, bool with_specification) {
  std::unique_ptr<LinguisticUtterance> utterance(new LinguisticUtterance());
  // A partly built utterance is discarded along with the failure.
  if (!BuildTestUtterance(text, with_specification, utterance.get())) {
    return nullptr;
  }
  return utterance;
}

std::string StreamNames(const LinguisticStream& stream) {
  std::string names;
  for (const LinguisticItem* item = stream.head(); item != nullptr;
       item = item->next()) {
    const auto& features = item->features().features();
    const auto it = features.find("name");
    // A missing or non-string name shows as "?", so the result keeps one entry per item.
    const bool named = it != features.end() && it->second->type() == Val::STRING;
    if (!names.empty()) names += " ";
    names += named ? it->second->GetString() : "?";
  }
  return names;
}

}  // namespace lyrra
}  // namespace speech
