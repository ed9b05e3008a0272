// WordID text: the line form of a word-level utterance, one word a line.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/ling_arch/item_features.h"
#include "engine/ling_arch/linguistic_builder.h"

namespace speech {
namespace lyrra {
namespace {

// The formatter of the original writer held 1023 characters a piece.
constexpr size_t kMaxPiece = 1023;

// This is a plain substring test, so "PHRASE" matches anywhere in a line.
bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// Appends `piece`; false, logged, when it is longer than a piece may be.
bool AppendPiece(const std::string& piece, std::string* text) {
  // The error shows at most the first 40 characters of the piece.
  if (piece.size() > kMaxPiece) {
    LYRRA_LOG_ERROR("WordID text piece longer than %d characters: \"%.40s...\"",
                    static_cast<int>(kMaxPiece), piece.c_str());
    return false;
  }
  *text += piece;
  return true;
}

}  // namespace

bool ParseStreamSection(const std::string& name, const std::string& line,
                        TreeMap* features) {
  // The section starts at the first occurrence of the name in the line. Its definitions run from
  // the blank after the name up to the next "/ ", or to the line end.
  const size_t at = line.find(name);
  if (at == std::string::npos) {
    LYRRA_LOG_ERROR("Stream name \"%s\" missing in line!", name.c_str());
    return false;
  }
  const size_t blank = line.find(' ', at);
  if (blank == std::string::npos) return false;
  const size_t end = line.find("/ ", blank);
  const std::string definitions =
      line.substr(blank, end == std::string::npos ? std::string::npos
                                                  : end - blank);
  // The leading blank is part of the definitions passed to the parser.
  return TreeMap::ParseDefinition(definitions, features, nullptr);
}

bool ReadStreamSection(const std::string& name, const std::string& line,
                       TreeMap* features) {
  // Parse failures are logged again together with the whole line.
  if (ParseStreamSection(name, line, features)) return true;
  LYRRA_LOG_ERROR("Failed to parse %s stream in \"%s\"", name.c_str(),
                  line.c_str());
  return false;
}

std::unique_ptr<LinguisticUtterance> LinguisticBuilder::ReadWordIds(
    const std::string& text, bool header) const {
  // The text is split on both carriage return and newline characters.
  const std::vector<std::string> lines = SplitStringAnyOf(text, "\r\n");
  size_t first = 0;
  if (header) {
    // With a header, at least five lines are required: the two header lines and the data after
    // them.
    if (lines.size() < 5) {
      LYRRA_LOG_ERROR("Empty WordID file definition");
      return nullptr;
    }
    if (lines[0] != "GlosswayFile WordID") {
      LYRRA_LOG_ERROR("WordID file definition must start with\"GlosswayFile "
                      "WordID\" identifier");
      return nullptr;
    }
    if (lines[1] != "Version 01") {
      LYRRA_LOG_ERROR("WordID file definition must have \"Version 01\" on "
                      "second line");
      return nullptr;
    }
    first = 2;
  }
  // The first data line must open a phrase, because every later word joins the phrase stream's
  // tail.
  if (first >= lines.size() || !Contains(lines[first], "PHRASE")) {
    LYRRA_LOG_ERROR("WordID file definition must contain PHRASE "
                    "definitionon first item\n");
    return nullptr;
  }
  std::unique_ptr<LinguisticUtterance> utterance(new LinguisticUtterance());
  for (size_t i = first; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // A line holding only "." is skipped and makes no word.
    if (line == ".") continue;
    LinguisticItem* word = utterance->word_stream()->AppendNew();
    // Each other line makes a word, appended before parsing. Any failure drops the whole utterance
    // being built.
    if (!ReadStreamSection("WORDID", line, &word->features())) return nullptr;
    LinguisticItem* phrase = utterance->phrase_stream()->tail();
    // A line containing "PHRASE" starts a new phrase. Without it, the word's token joins the
    // current tail phrase.
    if (Contains(line, "PHRASE")) {
      phrase = utterance->phrase_stream()->AppendNew();
      if (!ReadStreamSection("PHRASE", line, &phrase->features())) {
        return nullptr;
      }
    }
    LinguisticItem* token = utterance->token_stream()->AppendNew();
    if (Contains(line, "TOKEN")) {
      if (!ReadStreamSection("TOKEN", line, &token->features())) return nullptr;
    } else {
      // A text without the word's name is refused, not fatal: the text may
      // come from outside.
      const Val* name = FindFeature(word, "name");
      if (name == nullptr) {
        LYRRA_LOG_ERROR("Feature 'name' not defined in \"%s\"", line.c_str());
        return nullptr;
      }
      // The token takes a copy of the word's name.
      token->features().Set("name", new Val(*name));
    }
    // The new token and word are made the last daughters of the current phrase and token,
    // extending those ranges in stream order.
    phrase->SetLastDaughter(token);
    token->SetLastDaughter(word);
  }
  return utterance;
}

std::string LinguisticBuilder::WriteWordIds(const LinguisticUtterance& utterance,
                                            const std::string& kept) const {
  // The kept features are level:feature pairs separated by commas. For example,
  // "word:pos,phrase:type" splits into four pieces and keeps pos for words and type for phrases.
  // Levels other than word or phrase are ignored.
  const std::vector<std::string> pieces = SplitStringAnyOf(kept, ",:");
  if (pieces.size() % 2 != 0) {
    LYRRA_LOG_ERROR("incorrect `kept_features`: `%s`", kept.c_str());
    return "";
  }
  std::vector<std::pair<std::string, std::string>> word_features;
  std::vector<std::pair<std::string, std::string>> phrase_features;
  for (size_t i = 0; i < pieces.size(); i += 2) {
    if (pieces[i] == "word") word_features.emplace_back(pieces[i], pieces[i + 1]);
    if (pieces[i] == "phrase") {
      phrase_features.emplace_back(pieces[i], pieces[i + 1]);
    }
  }
  std::string text = "GlosswayFile WordID\nVersion 01\n";
  const LinguisticItem* previous_phrase = nullptr;
  for (const LinguisticItem* word = utterance.word_stream()->head();
       word != nullptr; word = word->next()) {
    // The phrase is the word's grandparent, reached through its token.
    const LinguisticItem* phrase =
        word->parent() == nullptr ? nullptr : word->parent()->parent();
    // Once one piece does not fit, the short-circuit stops any further appending, and the whole
    // text is abandoned below.
    bool fits = AppendPiece("/ WORDID name \"" + RequiredText(word, "name") +
                                "\" ; variant \"" +
                                RequiredText(word, "variant") + "\" ; ",
                            &text);
    for (const auto& feature : word_features) {
      fits = fits && AppendPiece(feature.second + " " +
                                     word->features().Get(feature.second)
                                         ->ToString() +
                                     " ; ",
                                 &text);
    }
    // A PHRASE section is written only on the first word of each phrase, because previous_phrase
    // is updated after every word.
    if (phrase != previous_phrase && phrase != nullptr) {
      fits = fits && AppendPiece("/ PHRASE name \"" +
                                     RequiredText(phrase, "name") + "\" ; ",
                                 &text);
      for (const auto& feature : phrase_features) {
        fits = fits && AppendPiece(feature.second + " " +
                                       phrase->features().Get(feature.second)
                                           ->ToString() +
                                       " ; ",
                                   &text);
      }
    }
    if (!fits) return "";
    text += "\n";
    previous_phrase = phrase;
  }
  return text;
}

}  // namespace lyrra
}  // namespace speech
