#include "engine/text_normalizer/tokenizer/tokenizer_basic.h"

#include <wctype.h>

#include <algorithm>
#include <string_view>

#include "engine/common/core/utf8_util.h"
#include "engine/text_normalizer/core/normalizer_items.h"
#include "engine/text_normalizer/tokenizer/ctype_locale.h"

namespace speech {
namespace lyrra {
namespace {

namespace n = normalizer;

// One decoded character and where it came from.
struct Decoded {
  int32_t code_point;
  // The input bytes [begin, end) it was read from, when they are exactly
  // its UTF-8 form (not for U+FFFD standing for malformed bytes, nor for
  // code point 0, whose form is empty).
  bool exact;
  size_t begin;
  size_t end;
};

// Reads a UTF-8 text one code point at a time, decoding it exactly as
// Utf8ToCodePoints does, without a copy of the whole text.
class CodePointReader {
 public:
  explicit CodePointReader(const std::string& text) : text_(text) {}

  // The next character; false at the end of the text.
  bool Read(Decoded* decoded) {
    if (head_ == queued_ && pending_ == 0 && at_ < text_.size()) {
      const unsigned char b = static_cast<unsigned char>(text_[at_]);
      if (b < 0x80) {
        *decoded = {b, b != 0, at_, at_ + 1};
        ++at_;
        return true;
      }
    }
    while (head_ == queued_) {
      if (at_ == text_.size()) return false;
      head_ = queued_ = 0;
      Feed(static_cast<unsigned char>(text_[at_]));
      ++at_;
    }
    *decoded = queue_[head_++];
    return true;
  }

  // Moves on to byte `at`. Only right after an ASCII character was read,
  // with ASCII bytes up to `at`.
  void SkipAscii(size_t at) { at_ = at; }

 private:
  static constexpr int32_t kReplacement = 0xFFFD;

  // The byte at at_: emits up to two characters.
  void Feed(unsigned char b) {
    static const uint32_t kSmallest[7] = {0,       0,        0x80,     0x800,
                                          0x10000, 0x200000, 0x4000000};
    if (pending_ > 0) {
      if ((b & 0xC0) == 0x80) {
        value_ = (value_ << 6) | (b & 0x3F);
        if (--pending_ == 0) {
          if (value_ < kSmallest[length_]) {
            Emit(kReplacement, false, 0);
          } else {
            Emit(static_cast<int32_t>(value_), true, at_ + 1);
          }
        }
        return;
      }
      // A broken sequence; the byte is read again as a start.
      Emit(kReplacement, false, 0);
      pending_ = 0;
    }
    begin_ = at_;
    if (b <= 0x7F) {
      Emit(b, b != 0, at_ + 1);
    } else if ((b & 0xE0) == 0xC0) {
      value_ = b & 0x1F, pending_ = 1;
    } else if ((b & 0xF0) == 0xE0) {
      value_ = b & 0x0F, pending_ = 2;
    } else if ((b & 0xF8) == 0xF0) {
      value_ = b & 0x07, pending_ = 3;
    } else if ((b & 0xFC) == 0xF8) {
      value_ = b & 0x03, pending_ = 4;
    } else if ((b & 0xFE) == 0xFC) {
      value_ = b & 0x01, pending_ = 5;
    } else {
      Emit(kReplacement, false, 0);
    }
    if (pending_ > 0) length_ = pending_ + 1;
  }

  void Emit(int32_t code_point, bool exact, size_t end) {
    queue_[queued_++] = {code_point, exact, begin_, end};
  }

  const std::string& text_;
  size_t at_ = 0;
  Decoded queue_[2] = {};
  int queued_ = 0;
  int head_ = 0;
  size_t begin_ = 0;  // where the sequence being read starts
  int pending_ = 0;   // continuation bytes still expected
  int length_ = 0;    // length of the sequence being read
  uint32_t value_ = 0;
};

// The text of a run of characters: a span of the input while the
// characters are its bytes in order, else their encoding gathered apart.
class RunText {
 public:
  explicit RunText(const std::string& input) : input_(input) {}

  void Clear() {
    spanning_ = true;
    begin_ = end_ = 0;
    gathered_.clear();
  }
  void Add(const Decoded& c) {
    if (spanning_ && c.exact && (begin_ == end_ || c.begin == end_)) {
      if (begin_ == end_) begin_ = c.begin;
      end_ = c.end;
      return;
    }
    if (spanning_) {
      gathered_.assign(input_, begin_, end_ - begin_);
      spanning_ = false;
    }
    AppendEncoded(c.code_point, &gathered_);
  }
  // Adds the ASCII input bytes [begin, end).
  void AddAscii(size_t begin, size_t end) {
    if (spanning_ && (begin_ == end_ || begin == end_)) {
      if (begin_ == end_) begin_ = begin;
      end_ = end;
      return;
    }
    if (spanning_) {
      gathered_.assign(input_, begin_, end_ - begin_);
      spanning_ = false;
    }
    gathered_.append(input_, begin, end - begin);
  }
  bool empty() const { return spanning_ ? begin_ == end_ : gathered_.empty(); }
  // A new STRING value holding the text.
  Val* NewVal() const {
    return Val::NewString(
        spanning_ ? std::string_view(input_).substr(begin_, end_ - begin_)
                  : std::string_view(gathered_));
  }

 private:
  static void AppendEncoded(int32_t code_point, std::string* text) {
    char bytes[8];
    int size = 0;
    if (EncodeCodePoint(code_point, &size, bytes)) text->append(bytes, size);
  }

  const std::string& input_;
  bool spanning_ = true;
  size_t begin_ = 0;
  size_t end_ = 0;
  std::string gathered_;
};

// The feature names and values written for every token, made into strings
// once.
struct Names {
  const std::string type = n::kType;
  const std::string name = n::kName;
  const std::string start_char = n::kStartChar;
  const std::string end_char = n::kEndChar;
  const std::string foreign_language = n::kForeignLanguage;
  const std::string trailing_filler = n::kTrailingFiller;
  const std::string next_space = n::kNextSpace;
  // By class: "", NUM, WORD, PUNCT, "", OTHER.
  const std::string types[6] = {"", n::kTypeNum, n::kTypeWord,
                                n::kTypePunct, "", n::kTypeOther};
};

const Names& Strings() {
  static const Names* names = new Names;
  return *names;
}

const std::vector<std::string>* StringList(const TreeMap& params,
                                           const char* path) {
  if (!params.HasPath(path)) return nullptr;
  const Val* value = params.GetPath(path);
  return value->type() == Val::STRING_LIST ? value->GetStringList() : nullptr;
}

}  // namespace

TokenizerBasic::TokenizerBasic()
    : word_internal_({'\''}), locale_(CtypeLocale::ForName("")) {
  TabulateAscii();
}

void TokenizerBasic::TabulateAscii() {
  for (int c = 0; c < 128; ++c) {
    const wint_t w = static_cast<wint_t>(c);
    ascii_types_[c] = static_cast<uint8_t>(
        (iswspace_l(w, locale_) ? kIsSpace : 0) |
        (iswdigit_l(w, locale_) ? kIsDigit : 0) |
        (iswalpha_l(w, locale_) ? kIsAlpha : 0) |
        (iswpunct_l(w, locale_) ? kIsPunct : 0));
  }
  for (int c = 0; c < 128; ++c) {
    // A word-internal character's class depends on its neighbours unless
    // it is a blank, a digit or a letter itself.
    const bool needs_neighbours =
        std::find(word_internal_.begin(), word_internal_.end(), c) !=
            word_internal_.end() &&
        (ascii_types_[c] & (kIsSpace | kIsDigit | kIsAlpha)) == 0;
    ascii_runs_[c] = static_cast<uint8_t>(
        c == 0 || needs_neighbours || replacements_.count(c) != 0
            ? kContext
            : Classify(c, 0, 0));
  }
}

bool TokenizerBasic::Setup(const TreeMap* params) {
  locale_ = CtypeLocale::ForParams(params);
  ReadReplacements(params);
  TabulateAscii();
  return true;
}

void TokenizerBasic::ReadReplacements(const TreeMap* params) {
  if (params == nullptr || !params->HasPath("text_norm.tokenizer.utf8")) {
    return;
  }
  const std::vector<std::string>* names =
      StringList(*params, "text_norm.escape.special_sequences");
  const std::vector<std::string>* texts =
      StringList(*params, "text_norm.escape.special_chars");
  const Val* table = params->GetPath("text_norm.tokenizer.utf8");
  if (names == nullptr || texts == nullptr || table->type() != Val::FEATS) {
    return;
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
}

int TokenizerBasic::Types(int32_t c) const {
  if (c >= 0 && c < 128) return ascii_types_[c];
  const wint_t w = static_cast<wint_t>(c);
  if (iswspace_l(w, locale_)) return kIsSpace;
  if (iswdigit_l(w, locale_)) return kIsDigit;
  if (iswalpha_l(w, locale_)) return kIsAlpha;
  return iswpunct_l(w, locale_) ? kIsPunct : 0;
}

bool TokenizerBasic::IsAlpha(int32_t c) const {
  if (c >= 0 && c < 128) return (ascii_types_[c] & kIsAlpha) != 0;
  return iswalpha_l(static_cast<wint_t>(c), locale_);
}

TokenizerBasic::Class TokenizerBasic::Classify(int32_t c, int32_t prev,
                                               int32_t next) const {
  const int types = Types(c);
  if (types & kIsSpace) return kSpace;
  if (types & kIsDigit) return kNum;
  if (types & kIsAlpha) return kWord;
  if (std::find(word_internal_.begin(), word_internal_.end(), c) !=
          word_internal_.end() &&
      IsAlpha(prev) && IsAlpha(next)) {
    return kWord;
  }
  if (types & kIsPunct) return kPunct;
  if (c == 0) return kEnd;
  return kOther;
}

int TokenizerBasic::Tokenize(LinguisticUtterance* utterance,
                             const std::string& text, bool add_phrase_breaks,
                             const std::string& foreign_language) {
  if (utterance == nullptr) return 0;
  const Names& names = Strings();
  LinguisticStream* tokens = utterance->token_stream();
  int count = 0;
  LinguisticItem* last = nullptr;
  LinguisticItem* first_break = nullptr;
  if (add_phrase_breaks) {
    last = first_break = tokens->AppendNew();
    TreeMap& features = last->features();
    features.SetString(names.type, n::kTypePunct);
    features.SetString(names.name, "");
    features.SetInt(names.start_char, 0);
    features.SetInt(names.end_char, 0);
    features.Set(n::kPhraseBreak, Val::NewBool(true));
    count = 1;
  }

  // The characters are read as they go: `ahead` is the input character
  // after the ones read, and `inserted` holds what a replacement put
  // before it, which is classified but never replaced again.
  CodePointReader reader(text);
  Decoded ahead;
  bool has_ahead = reader.Read(&ahead);
  int ahead_position = 0;  // in code points of the input text
  std::vector<int32_t> inserted;
  size_t inserted_at = 0;
  int inserted_position = 0;

  Class state = kSpace;
  RunText run(text);
  int run_first = 0;
  int run_end = 0;
  int32_t prev = 0;
  for (bool inside = true; inside;) {
    // ASCII input that continues the run and needs no look at its
    // neighbours is taken as one stretch.
    if (has_ahead && inserted_at == inserted.size() && state != kPunct &&
        static_cast<uint32_t>(ahead.code_point) < 128 &&
        ascii_runs_[ahead.code_point] == state) {
      size_t end = ahead.end;
      while (end < text.size() &&
             static_cast<unsigned char>(text[end]) < 128 &&
             ascii_runs_[static_cast<unsigned char>(text[end])] == state) {
        ++end;
      }
      run.AddAscii(ahead.begin, end);
      ahead_position += static_cast<int>(end - ahead.begin);
      run_end = ahead_position;
      prev = static_cast<unsigned char>(text[end - 1]);
      reader.SkipAscii(end);
      has_ahead = reader.Read(&ahead);
      continue;
    }
    Decoded c = {0, false, 0, 0};
    int32_t next = 0;
    int position = 0;
    Class cls = kContext;
    if (inserted_at < inserted.size()) {
      c.code_point = inserted[inserted_at++];
      position = inserted_position;
      next = inserted_at < inserted.size() ? inserted[inserted_at]
             : has_ahead                   ? ahead.code_point
                                           : 0;
    } else if (has_ahead) {
      c = ahead;
      position = ahead_position++;
      has_ahead = reader.Read(&ahead);
      next = has_ahead ? ahead.code_point : 0;
      if (static_cast<uint32_t>(c.code_point) < 128) {
        cls = static_cast<Class>(ascii_runs_[c.code_point]);
      }
      const auto replacement = cls != kContext || replacements_.empty()
                                   ? replacements_.end()
                                   : replacements_.find(c.code_point);
      if (replacement != replacements_.end()) {
        const std::vector<int32_t>& r = replacement->second;
        c = {r[0], false, 0, 0};
        inserted.assign(r.begin() + 1, r.end());
        inserted_at = 0;
        inserted_position = position;
      }
    } else {
      inside = false;
      position = ahead_position;
    }
    if (cls == kContext) cls = Classify(c.code_point, prev, next);
    if (cls == state && state != kPunct) {
      if (inside) run.Add(c);
      run_end = position + 1;
    } else {
      if (state == kNum || state == kWord || state == kPunct ||
          state == kOther) {
        last = tokens->AppendNew();
        TreeMap& features = last->features();
        features.SetString(names.type, names.types[state]);
        features.Set(names.name, run.NewVal());
        features.SetInt(names.start_char, run_first);
        features.SetInt(names.end_char, run_end);
        if (!foreign_language.empty()) {
          features.SetString(names.foreign_language, foreign_language);
        }
        ++count;
      } else if (state == kSpace && !run.empty() && last != nullptr) {
        last->features().Set(names.trailing_filler, run.NewVal());
        last->features().Set(names.next_space, Val::NewBool(true));
      }
      run.Clear();
      if (inside) run.Add(c);
      run_first = position;
      run_end = position + 1;
    }
    state = cls;
    prev = c.code_point;
  }
  const int input_size = ahead_position;

  if (add_phrase_breaks) {
    // Written last: a large allocation merges the allocator's freed small
    // blocks, which the token writes above reuse.
    first_break->features().SetString(n::kOrigString, text);
    LinguisticItem* end = tokens->AppendNew();
    TreeMap& features = end->features();
    features.SetString(names.type, n::kTypePunct);
    features.SetString(names.name, "");
    features.SetInt(names.start_char, input_size + 1);
    features.SetInt(names.end_char, input_size + 1);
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
