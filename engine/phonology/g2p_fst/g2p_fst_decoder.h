// G2pFstDecoder: letter-to-sound through one weighted transducer whose
// input symbols are graphemes (one per character of a spelling) and whose
// output symbols are phone names; both symbol tables travel in the
// transducer file.
//
//   G2pFstDecoder decoder(&params);            // reads "language" only
//   if (!decoder.LoadFst(resource)) return false;
//   std::vector<std::string> phones;
//   if (decoder.Decode("hello", true, &phones)) ...
//
// A spelling becomes a linear acceptor of its graphemes (Hangul syllables
// first decomposed into conjoining jamo when "language" is "ko-KR"), is
// composed with the transducer (and an optional constraint transducer
// over the phones) and decoded along the single best path.
//
// Thread safety: after LoadFst, Decode may run on several threads.

#ifndef ENGINE_PHONOLOGY_G2P_FST_G2P_FST_DECODER_H_
#define ENGINE_PHONOLOGY_G2P_FST_G2P_FST_DECODER_H_

#include <memory>
#include <string>
#include <vector>

#include <fst/fst.h>
#include <fst/symbol-table.h>

#include "engine/common/core/file_resource.h"
#include "engine/common/core/tree_map.h"

namespace speech {
namespace lyrra {

class G2pFstDecoderImpl;

class G2pFstDecoder {
 public:
  // Only reads `params` (its "language"); it need not outlive the decoder.
  explicit G2pFstDecoder(const TreeMap* params);
  G2pFstDecoder(const G2pFstDecoder&) = delete;
  G2pFstDecoder& operator=(const G2pFstDecoder&) = delete;
  ~G2pFstDecoder();

  // Reads the transducer at the resource's position; false after an error
  // line when it cannot be read (its counts and arcs are checked against
  // the bytes first), lacks either symbol table, or has an arc
  // of negative weight on a cycle of arcs without input (see
  // negative_cycle_check.h). The resource stays the caller's. Load once.
  bool LoadFst(FileResource* resource);
  // LoadFst of the file at `path`.
  bool LoadFile(const std::string& path);

  // Appends the phones of `spelling` to *phones. A grapheme the transducer
  // does not know is left out when `skip_unknown_graphemes`, and fails the
  // decode otherwise. `constraint`, when not null, is composed after the
  // transducer (its input alphabet is the phones; it stays the caller's,
  // should be input-label sorted and must hold no cycle of negative weight
  // without input). False after an error line when the
  // spelling has no path through the transducer, or a path label has no
  // phone (phones appended before it stay).
  bool Decode(const std::string& spelling, bool skip_unknown_graphemes,
              const fst::Fst<fst::StdArc>* constraint,
              std::vector<std::string>* phones) const;
  bool Decode(const std::string& spelling, bool skip_unknown_graphemes,
              std::vector<std::string>* phones) const;

  // Decode of the spelling after SpellingRewriter (English respelling).
  bool DecodeRespelled(const std::string& spelling,
                       bool skip_unknown_graphemes,
                       std::vector<std::string>* phones) const;
  // DecodeRespelled, the phones joined by single blanks into *pronunciation;
  // *pronunciation is untouched when decoding fails.
  bool DecodeRespelledToString(const std::string& spelling,
                               bool skip_unknown_graphemes,
                               std::string* pronunciation) const;

  // The phone symbols; null before a successful load.
  const fst::SymbolTable* phoneme_symbols() const;

 private:
  const std::unique_ptr<G2pFstDecoderImpl> impl_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_PHONOLOGY_G2P_FST_G2P_FST_DECODER_H_
