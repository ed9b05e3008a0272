// LinguisticUtterance: the linguistic description of one sentence.
//
// Seven streams: an unnamed stream of label lines (read from master label
// files, one item with the string feature "line" per line), then "token",
// "word", "syllable", "phoneme", "specification" and "phrase". The named
// streams form one hierarchy, each item's parent() in the stream above:
//
//   phrase > token > word > syllable > phoneme > specification
//
// Item times are float features "start", "mid" and "end" in seconds.
//
// Text forms:
//  - ToString, the dump: one line per phoneme; the parts of the phrase,
//    token, word and syllable above it in front of their first phoneme:
//      " / PHRASE <f> / TOKEN <f> / WORDID <f> / SYLLABLE <f> ;
//       / PHONEME <f> / SPECIFICATION <f> ; \n" ... "."
//    where <f> is TreeMap::ToString of the item's features (only the first
//    specification item of a phoneme is written).
//  - Master label files (MLF): blocks of label lines, each opened by a line
//    holding the utterance name in double quotes and closed by a line
//    beginning with '.'.

#ifndef ENGINE_LING_ARCH_LINGUISTIC_UTTERANCE_H_
#define ENGINE_LING_ARCH_LINGUISTIC_UTTERANCE_H_

#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/common/core/file_resource.h"
#include "engine/common/core/tree_map.h"
#include "engine/ling_arch/linguistic_stream.h"

namespace speech {
namespace lyrra {

class UtteranceIndex;
namespace ling_utt {
class Utterance;
class Stream;
}  // namespace ling_utt

// Utterance name to the file position just after its header line.
typedef std::unordered_map<std::string, int64_t> MlfIndex;

// Fills `index` from the header lines of the label file (rewound first). A
// header line begins with '"' and names the utterance up to the next '"';
// header lines are recognised from their first 1023 characters. A name seen
// twice keeps its last position.
void IndexMlf(FileResource* file, MlfIndex* index);

class LinguisticUtterance {
 public:
  LinguisticUtterance() = default;
  LinguisticUtterance(const LinguisticUtterance&) = delete;
  LinguisticUtterance& operator=(const LinguisticUtterance&) = delete;
  ~LinguisticUtterance() { Clear(); }

  LinguisticStream* line_stream() { return &line_; }
  LinguisticStream* token_stream() { return &token_; }
  LinguisticStream* word_stream() { return &word_; }
  LinguisticStream* syllable_stream() { return &syllable_; }
  LinguisticStream* phoneme_stream() { return &phoneme_; }
  LinguisticStream* specification_stream() { return &specification_; }
  LinguisticStream* phrase_stream() { return &phrase_; }
  const LinguisticStream* line_stream() const { return &line_; }
  const LinguisticStream* token_stream() const { return &token_; }
  const LinguisticStream* word_stream() const { return &word_; }
  const LinguisticStream* syllable_stream() const { return &syllable_; }
  const LinguisticStream* phoneme_stream() const { return &phoneme_; }
  const LinguisticStream* specification_stream() const {
    return &specification_;
  }
  const LinguisticStream* phrase_stream() const { return &phrase_; }

  TreeMap& features() { return features_; }
  const TreeMap& features() const { return features_; }
  const std::string& name() const { return name_; }
  void set_name(const std::string& name) { name_ = name; }
  int64_t runtime_id() const { return runtime_id_; }
  void set_runtime_id(int64_t id) { runtime_id_ = id; }
  bool empty() const { return empty_; }
  // The positions index installed by ScopedUtteranceIndex; null without.
  const UtteranceIndex* index() const { return index_; }
  void set_index(const UtteranceIndex* index) { index_ = index; }

  // Clears every stream, empties the name and sets the empty flag; the
  // features and the runtime id stay.
  void Clear();
  // Replaces the utterance's features by a deep copy of `features`.
  void SetFeatures(const TreeMap& features);

  // The stream below / above the named one; null for "specification" /
  // "phrase", and null with the error "Invalid stream!" for a name that is
  // not one of the six.
  LinguisticStream* DaughterStream(const std::string& name);
  LinguisticStream* ParentStream(const std::string& name);

  // Each phoneme with a first daughter gets that daughter's "end" (a float;
  // a missing "end" ends the process).
  void CopyDaughterEndTimes();
  // Phoneme "end" times. When the head specification item has "compiled":
  // 0.1, 0.2, ... as running single-precision sums. Otherwise each phoneme
  // ends at the "mid" of the next phoneme's first daughter (kept when that
  // phoneme has none), the last at its own first daughter's "end". Does
  // nothing without specification items, or, uncompiled, when the last
  // phoneme has no daughter.
  void SetEndTimes();

  // The dump (see above); "." for an utterance without phrases.
  std::string ToString() const;

  // The block of `name` as text: the quoted name line, then each label line
  // and a newline (empty lines add nothing, lines beginning with '"' only a
  // newline). False, with an error and empty `text`, when the index lacks
  // the name.
  bool ReadMlfText(FileResource* file, const MlfIndex& index,
                   const std::string& name, std::string* text);
  // Names the utterance `name` and appends the lines of its block to the
  // line stream. A name missing from the index logs an error and sets the
  // empty flag.
  void ReadFromMlf(FileResource* file, const MlfIndex& index,
                   const std::string& name);
  // Names the utterance and reads the label lines of `text`. Always true.
  bool ReadFromLabelText(const std::string& text, const std::string& name);
  // Appends one "line" item per line (stripped, empty ones included) up to
  // a line beginning with '.' or the end; lines beginning with '"' are
  // skipped. The empty flag becomes whether the line stream has no item.
  // Always true.
  bool ReadLabelLines(FileResource* file);

  // The message form (utterance_message.cc): the name, the runtime id and
  // the six named streams with their items' features and links as indices
  // (-1 for none). False, logged, for a value the message cannot hold.
  bool ToProto(ling_utt::Utterance* message) const;
  // Clears the utterance and rebuilds it from `message`; false, logged, for
  // values that cannot be read or a stream name that is none of the six.
  bool FromProto(const ling_utt::Utterance& message);
  // The links of every stream of `message`; false at a stream name that is
  // none of the six.
  bool LinkFromProto(const ling_utt::Utterance& message);
  void LinkStreamFromProto(const ling_utt::Stream& message,
                           LinguisticStream* stream);

  // Checks the links of the phrase, word, syllable, phoneme and
  // specification streams, in that order; the first violation is logged
  // and gives false.
  bool Validate() const;
  // The checks of one stream; true for a null or empty one.
  bool ValidateStream(const LinguisticStream* stream) const;

 private:
  LinguisticStream line_;
  LinguisticStream token_;
  LinguisticStream word_;
  LinguisticStream syllable_;
  LinguisticStream phoneme_;
  LinguisticStream specification_;
  LinguisticStream phrase_;
  TreeMap features_;
  std::string name_;
  int64_t runtime_id_ = 0;
  bool empty_ = true;
  const UtteranceIndex* index_ = nullptr;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_LING_ARCH_LINGUISTIC_UTTERANCE_H_
