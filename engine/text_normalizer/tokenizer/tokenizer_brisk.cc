/*
 * Implements TokenizerBrisk's set-up, its phrase breaks and the tokenising of one Say at a time,
 * which the markup tokenizer base calls. TokenizeSay notes the token stream's tail before
 * appending, so that after any kind of content it can find the Say's first new token and put the
 * Say's voice modification and alternative there. spans_ numbers the pitch contours of the
 * utterance being built across its Says; AddPhraseBreak sets it back to 0.
 */
#include "engine/text_normalizer/tokenizer/tokenizer_brisk.h"

#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/ling_arch/utterance_message.h"
#include "engine/text_normalizer/core/normalizer_items.h"
#include "engine/text_normalizer/tokenizer/semiotic_markup.h"
#include "engine/text_normalizer/tokenizer/voice_mod_markup.h"

namespace speech {
namespace lyrra {
namespace {

namespace n = normalizer;

// Name and word ID are the same string, and no "type" is set.
LinguisticItem* AppendWordToken(LinguisticUtterance* utterance,
                                const std::string& word_id, int span) {
  LinguisticItem* token = utterance->token_stream()->AppendNew();
  token->features().SetString(n::kName, word_id);
  token->features().SetString(n::kWordId, word_id);
  token->features().SetInt(n::kSpan, span);
  return token;
}

void CopyStyle(const markup::Style& style, LinguisticUtterance* utterance) {
  // Only the style fields that are set are copied; a later text Say writes its own fields into the
  // same map.
  TreeMap* map = utterance->features().AddFeats(n::kStyle);
  if (map == nullptr) return;
  if (style.has_fraction()) map->SetString("fraction", style.fraction());
  if (style.has_time()) map->SetString("time", style.time());
  if (style.has_money()) map->SetString("money", style.money());
  if (style.has_telephone()) map->SetString("telephone", style.telephone());
  if (style.has_date()) map->SetString("date", style.date());
}

}  // namespace

bool TokenizerBrisk::AddUserParams(const markup::Sentence& sentence,
                                   TreeMap* features) {
  return TreeMapFromProto(sentence.params(), features);
}

bool TokenizerBrisk::Setup(const TreeMap* params) {
  // Its result is ignored: a base set-up that fails to load its data does not stop this tokenizer.
  TokenizerMarkup::Setup(params);
  if (!basic_.Setup(params)) return false;
  // Without the path, brutal_tokenize_ keeps its current value.
  if (params != nullptr && params->HasPath("text_norm.brutal_tokenize")) {
    brutal_tokenize_ = params->IsTrue("text_norm.brutal_tokenize");
  }
  return true;
}

void TokenizerBrisk::AddPhraseBreak(LinguisticUtterance* utterance) {
  // A boundary opens or closes an utterance: its contours count from 0.
  spans_ = 0;
  LinguisticItem* token = utterance->token_stream()->AppendNew();
  token->features().Set(n::kPhraseBreak, Val::NewBool(true));
  token->features().SetString(n::kType, n::kTypePunct);
  token->features().SetString(n::kName, "");
}

bool TokenizerBrisk::TokenizeSay(LinguisticUtterance* utterance,
                                 const markup::Say* say,
                                 const markup::Style* style) {
  // Null when the stream is empty; then the Say's first token is the head.
  LinguisticItem* before = utterance->token_stream()->tail();
  int count = 0;
  if (say->has_text()) {
    if (brutal_tokenize_) {
      for (const std::string& piece : SplitStringAnyOf(say->text(), " \t")) {
        // Brutal tokens carry no character offsets and no foreign language.
        LinguisticItem* token = utterance->token_stream()->AppendNew();
        token->features().SetString(n::kType, n::kTypeWord);
        token->features().SetString(n::kName, piece);
        ++count;
      }
    } else {
      count = basic_.Tokenize(utterance, say->text(), false,
                              say->foreign_language());
    }
    // Copied even when the text yields no token.
    CopyStyle(*style, utterance);
  } else if (say->has_words()) {
    // "a  b c" gives three words, each carrying span 3, as the test of word features shows.
    const std::vector<std::string> words = SplitString(say->words(), ' ');
    for (const std::string& word : words) {
      AppendWordToken(utterance, word, static_cast<int>(words.size()));
    }
    count = static_cast<int>(words.size());
  } else if (say->has_wordsequence()) {
    for (const markup::Word& word : say->wordsequence().word()) {
      LinguisticItem* token = AppendWordToken(utterance, word.id(), 1);
      if (word.has_variant()) {
        token->features().SetString(n::kVariant, word.variant());
      }
      ++count;
    }
  } else if (say->has_pause()) {
    // A pause is a silence word whose "voicemod.word.command.pause" holds the pause length.
    LinguisticItem* token = AppendWordToken(utterance, n::kSilence, 1);
    TreeMap* command = token->features()
                           .AddFeats(n::kVoicemod)
                           ->AddFeats("word")
                           ->AddFeats("command");
    command->SetFloat("pause", say->pause());
    count = 1;
  } else {
    count = AppendSemioticTokens(*say, &basic_, utterance);
    // A negative count reports a semiotic Say that could not be tokenised, such as a decimal
    // number beyond the signed 64-bit range.
    if (count < 0) return false;
  }

  LinguisticItem* first =
      before == nullptr ? utterance->token_stream()->head() : before->next();
  // A Say that added no token, such as text of blanks only, drops its voicemod and alternative and
  // still succeeds.
  if (first == nullptr) return true;
  if (say->has_voicemod()) {
    // spans_ is handed in so the Say's contour number continues from the earlier Says instead of
    // being looked up in earlier tokens.
    ApplyVoiceMod(say->voicemod(), utterance, first, &spans_);
  }
  if (say->has_alternative()) {
    TreeMap* alternative = first->features().AddFeats(n::kAlternative);
    if (alternative != nullptr) {
      alternative->SetInt("key", say->alternative().key());
      alternative->Set("dsp", Val::NewBool(say->alternative().dsp()));
      // The alternative's span is the number of tokens the Say added, 3 for "a b c".
      alternative->SetInt("span", count);
    }
  }
  return true;
}

}  // namespace lyrra
}  // namespace speech
