/*
 * Wraps an RE2 expression compiled with fixed options and turns its matches into RegexpMatch
 * records. Init compiles the pattern and caches the group count, which FindAll uses to size its
 * submatch array. Clear resets both, and every query checks IsValid first, so an empty or failed
 * Regexp answers false or nothing. FindAll runs an unanchored match from a moving byte position,
 * stepping a whole UTF-8 character past each empty match. RegExpPartialMatch stands apart: it
 * compiles a new expression with RE2's default options on each call.
 */
#include "engine/common/core/regexp.h"

#include <algorithm>
#include <new>
#include <utility>

#include "engine/common/core/logger.h"
#include "re2/re2.h"

namespace speech {
namespace lyrra {
namespace {

// 8 << 20 bytes (8 MiB), given to RE2 as the memory limit for each expression.
constexpr int64_t kMemoryBudget = 8 << 20;

// Every option is set explicitly, so behaviour does not follow RE2's defaults. longest_match gives
// leftmost-longest matching, and log_errors off leaves the reporting of errors to Init.
re2::RE2::Options EngineOptions() {
  re2::RE2::Options options;
  options.set_encoding(re2::RE2::Options::EncodingUTF8);
  options.set_posix_syntax(false);
  options.set_longest_match(true);
  options.set_log_errors(false);
  options.set_max_mem(kMemoryBudget);
  options.set_literal(false);
  options.set_never_nl(false);
  options.set_dot_nl(false);
  options.set_never_capture(false);
  options.set_case_sensitive(true);
  options.set_perl_classes(false);
  options.set_word_boundary(false);
  options.set_one_line(false);
  return options;
}

// Length of the UTF-8 character that starts at `position`, going by its
// lead byte; 1 for a byte that cannot start one. Never runs past the text.
size_t CharacterLength(const std::string& text, size_t position) {
  // Lead bytes of the form 110xxxxx, 1110xxxx and 11110xxx give 2, 3 and 4 bytes, and 111110xx and
  // 1111110x give 5 and 6. Continuation bytes and any other byte fall through to 1.
  const unsigned char b = text[position];
  size_t length = 1;
  if ((b & 0xE0) == 0xC0) {
    length = 2;
  } else if ((b & 0xF0) == 0xE0) {
    length = 3;
  } else if ((b & 0xF8) == 0xF0) {
    length = 4;
  } else if ((b & 0xFC) == 0xF8) {
    length = 5;
  } else if ((b & 0xFE) == 0xFC) {
    length = 6;
  }
  // Clamped to the bytes left. For text "\xE2\x82", position 0 reads a three-byte lead, but min(3,
  // 2) = 2 moves the position exactly to the end.
  return std::min(length, text.size() - position);
}

}  // namespace

Regexp::Regexp() : num_groups_(-1) {}

Regexp::~Regexp() { Clear(); }

void Regexp::Clear() {
  expression_.reset();
  num_groups_ = -1;
}

bool Regexp::Init(const std::string& pattern) {
  // Clearing first means a failed compile leaves the Regexp empty, not holding the earlier
  // pattern.
  Clear();
  // The nothrow new gives null on allocation failure instead of throwing, which the next check
  // catches.
  expression_.reset(new (std::nothrow) re2::RE2(pattern, EngineOptions()));
  if (expression_ == nullptr) {
    LYRRA_LOG_ERROR("Error in allocating regexp '%s'", pattern.c_str());
    return false;
  }
  if (!expression_->ok()) {
    LYRRA_LOG_ERROR("Error in compiling regexp '%s' : %s", pattern.c_str(),
                    expression_->error().c_str());
    Clear();
    return false;
  }
  // Cached so that FindAll can size its submatch array, and so that NumGroups stays -1 until a
  // compile succeeds.
  num_groups_ = expression_->NumberOfCapturingGroups();
  return true;
}

bool Regexp::IsValid() const {
  return expression_ != nullptr && expression_->ok();
}

bool Regexp::PartialMatch(const std::string& text) const {
  return IsValid() && re2::RE2::PartialMatch(text, *expression_);
}

bool Regexp::FullMatch(const std::string& text) const {
  return IsValid() && re2::RE2::FullMatch(text, *expression_);
}

void Regexp::FindAll(const std::string& text,
                     std::vector<RegexpMatch>* matches) const {
  // Returns before the clear, so an invalid Regexp leaves *matches as it was.
  if (!IsValid()) return;
  matches->clear();
  // Slot 0 receives the whole match and slots 1..num_groups_ receive the groups.
  const int slots = num_groups_ + 1;
  std::vector<re2::StringPiece> submatches(slots);
  const re2::StringPiece input(text);
  size_t position = 0;
  // Allowing position == text.size() lets an empty match at the very end of the text be found.
  while (position <= text.size() &&
         expression_->Match(input, position, text.size(), re2::RE2::UNANCHORED,
                            submatches.data(), slots)) {
    RegexpMatch match;
    const re2::StringPiece& whole = submatches[0];
    // The offsets are pointer differences into text, because RE2 returns pieces that point into
    // the input.
    match.start = static_cast<int32_t>(whole.data() - text.data());
    match.length = static_cast<int32_t>(whole.size());
    match.end = match.start + match.length;
    match.text = std::string(whole.data(), whole.size());
    match.num_groups = num_groups_;
    for (int group = 1; group < slots; ++group) {
      const re2::StringPiece& piece = submatches[group];
      // A group that took no part in the match has a null data pointer. It still gets an entry in
      // each of the three vectors, so index k stays group k + 1.
      if (piece.data() == nullptr) {
        match.group_texts.emplace_back();
        match.group_starts.push_back(-1);
        match.group_ends.push_back(-1);
        continue;
      }
      const int32_t start = static_cast<int32_t>(piece.data() - text.data());
      match.group_texts.emplace_back(piece.data(), piece.size());
      match.group_starts.push_back(start);
      match.group_ends.push_back(start + static_cast<int32_t>(piece.size()));
    }
    matches->push_back(std::move(match));
    // The next search starts where this match ends, so matches never overlap.
    position = matches->back().end;
    // Without a step, an empty match would be found again at the same position forever. For a* on
    // "baab": empty at 0, step to 1; aa at 1..3; empty at 3, step to 4; empty at 4, which is the
    // end, so the loop stops.
    if (matches->back().length == 0) {
      if (position == text.size()) break;
      position += CharacterLength(text, position);
    }
  }
}

// An uncompilable pattern makes RE2::PartialMatch return false.
bool RegExpPartialMatch(const std::string& pattern, const std::string& text) {
  const re2::RE2 expression(pattern);
  return re2::RE2::PartialMatch(text, expression);
}

}  // namespace lyrra
}  // namespace speech
