/*
 * ReadLexiconHeader reads the opening tokens of a lexicon resource to tell whether it is a
 * flexible, compressed or binary lexicon. A flexible lexicon is recognised by its first two tokens
 * and rewound, because those tokens belong to the text form. A compiled lexicon must have the
 * two-token signature and then a field name and a format code, "05" or "06". Each other case logs
 * its own reason.
 */
#include "gen2/phonology/lexicon/lexicon_header.h"

#include <string>

#include "engine/common/core/logger.h"
#include "gen2/phonology/lexicon/lexicon_rs2.h"

namespace speech {
namespace lyrra {

bool ReadLexiconHeader(FileResource* resource, int* type) {
  // Rewinding makes the tokens come from byte 0 whatever position the resource was at.
  resource->Rewind();
  const std::string first = ReadToken(resource);
  const std::string second = ReadToken(resource);
  if (first == "header:" && second == "\"CombinedLexicon\"") {
    // The header tokens are part of the text form, so the resource goes back to byte 0 for the
    // parser.
    resource->Rewind();
    *type = LexiconRS2::kFlexible;
    return true;
  }
  if (first != "GLOSS_WAY" && first != "GlosswayFile") {
    LYRRA_LOG_ERROR("Bad Header in lexicon file");
    return false;
  }
  if (second != "lexicon" && second != "Lexicon") {
    LYRRA_LOG_ERROR("File is not a lexicon file");
    return false;
  }
  const std::string field = ReadToken(resource);
  const std::string code = ReadToken(resource);
  if (field != "Format" && field != "Version") {
    LYRRA_LOG_ERROR("Bad Header in lexicon file, expected 'Format' field");
    return false;
  }
  // At the end of the data nothing was read, so there is nothing to put back.
  const int next = resource->GetChar();
  // A byte that is not the newline ending the header is put back, because the payload starts at
  // it.
  if (next != '\n' && next != -1) resource->Seek(1, -1);
  if (code == "05") {
    *type = LexiconRS2::kCompressed;
  } else if (code == "06") {
    *type = LexiconRS2::kBinary;
  } else {
    LYRRA_LOG_ERROR("Lexicon cannot be parsed: Unsupported format \"%s\"",
                    code.c_str());
    return false;
  }
  return true;
}

}  // namespace lyrra
}  // namespace speech
