/*
 * Gives the default bodies of Lexicon's optional operations, which log at error or warning level
 * and return an empty result, and names the type codes. It also reads a lexicon file's header to
 * detect or check its type. DetectLexiconType and CheckLexiconHeader share ReadHeaderBlock, which
 * reads whitespace-separated tokens from the resource. It rewinds for the text form and otherwise
 * checks a tag word, a kind word, a field name and a format token, leaving the resource where the
 * kind's Load expects it.
 */
#include "engine/phonology/lexicon/lexicon.h"

#include "engine/common/core/file_resource.h"
#include "engine/common/core/logger.h"
#include "engine/phonology/lexicon/lexicon_comparison.h"

namespace speech {
namespace lyrra {

void Lexicon::LogNotSupported() {
  LYRRA_LOG_ERROR("Operation not supported by this type of lexicon");
}

void Lexicon::LogNotSupportedCurrently() {
  LYRRA_LOG_ERROR("Operation (currently) not supported by this type of lexicon");
}

// Kinds without variant IDs inherit this. Callers get false as if no variant matched.
bool Lexicon::ContainsPron(const std::string&, const std::string&) const {
  LYRRA_LOG_ERROR("ContainsPron() method not defined for this lexicon type");
  return false;
}

std::map<std::string, std::string> Lexicon::GetPronunciationMap(
    const std::string&) const {
  return {};
}

std::string Lexicon::GetPronunciationById(const std::string&,
                                          const std::string&) const {
  return "";
}

std::vector<std::string> Lexicon::ReservedList() const { return {}; }

std::map<std::string, std::string> Lexicon::GetSpellingMap(
    const std::string&) const {
  return {};
}

std::string Lexicon::ReservedInfo() const { return ""; }

int Lexicon::GetSyntax(const std::string&) const {
  LYRRA_LOG_WARNING("Syntax field not available for this type of lexicon");
  return 0;
}

std::string Lexicon::GetComment(const std::string&) const {
  LYRRA_LOG_WARNING("Comment field not available for this type of lexicon");
  return "";
}

// This builds the whole word-ID list only to test it for emptiness. A kind can override this to
// answer more cheaply.
bool Lexicon::ContainsSpelling(const std::string& spelling) const {
  return !GetWordIdsForSpelling(spelling).empty();
}

std::map<std::string, std::vector<std::string>> Lexicon::FindHomographs()
    const {
  LYRRA_LOG_ERROR("FindHomographs not defined for this lexicon type");
  return {};
}

bool Lexicon::Compare(const Lexicon& other) const {
  return CompareLexicons(*this, other);
}

// Only codes 0 and 4 have names. Code 5 and the unassigned codes 1 to 3 fall to the default text.
const char* LexiconTypeName(int type) {
  switch (type) {
    case kLexiconTypeCombined:
      return "combined";
    case kLexiconTypeMarisa:
      return "compressed_spellings_marisa";
    default:
      return "undefined or obsolete!";
  }
}

namespace {

enum class HeaderForm { kBad, kText, kTagged };

// Reads the header block up to and including the format token into
// *format, positions the resource for the body and returns the form found.
// `strict_format_field` selects the message of the second header check.
HeaderForm ReadHeaderBlock(FileResource* resource, bool rewind,
                           bool strict_format_field, std::string* format) {
  // Both tokens are read before deciding. The text form is rewound whatever `rewind` says, because
  // CombinedLexicon's Load parses the whole resource, header line included.
  const std::string t1 = ReadToken(resource);
  const std::string t2 = ReadToken(resource);
  if (t1 == "header:" && t2 == "\"CombinedLexicon\"") {
    resource->Seek(0, 0);
    return HeaderForm::kText;
  }
  // Either of two tag words is accepted, and likewise two spellings of the kind word below.
  if (t1 != "GLOSS_WAY" && t1 != "GlosswayFile") {
    LYRRA_LOG_ERROR("Bad Header in lexicon file");
    return HeaderForm::kBad;
  }
  if (t2 != "lexicon" && t2 != "Lexicon") {
    LYRRA_LOG_ERROR("File is not a lexicon file");
    return HeaderForm::kBad;
  }
  const std::string t3 = ReadToken(resource);
  *format = ReadToken(resource);
  if (t3 != "Format" && t3 != "Version") {
    // CheckLexiconHeader asks for the message that names the token actually found;
    // DetectLexiconType logs the shorter form.
    if (strict_format_field) {
      LYRRA_LOG_ERROR(
          "Bad header in lexicon file, expected 'Format' field, got \"%s\" "
          "instead",
          t3.c_str());
    } else {
      LYRRA_LOG_ERROR("Bad Header in lexicon file, expected 'Format' field");
    }
    return HeaderForm::kBad;
  }
  if (rewind) {
    resource->Seek(0, 0);
  } else {
    // The token's separator is consumed; a CR LF line end leaves the LF.
    const int c = resource->GetChar();
    // A GetChar result of -1 means the resource ended right after the format token, and then
    // nothing is stepped back.
    if (c != '\n' && c != -1) resource->Seek(1, -1);
  }
  return HeaderForm::kTagged;
}

}  // namespace

// For example, "GLOSS_WAY lexicon\nFormat 05\n" reads the tag, the kind word and "Format", then
// format "05", which gives 4. The same header with any other format logs "Unsupported format" and
// gives 5.
int DetectLexiconType(FileResource* resource, bool rewind) {
  std::string format;
  switch (ReadHeaderBlock(resource, rewind, false, &format)) {
    case HeaderForm::kText:
      return kLexiconTypeCombined;
    case HeaderForm::kBad:
      return kLexiconTypeUndefined;
    case HeaderForm::kTagged:
      break;
  }
  if (format == "05") return kLexiconTypeMarisa;
  LYRRA_LOG_ERROR("Lexicon cannot be parsed: Unsupported format \"%s\"",
                  format.c_str());
  return kLexiconTypeUndefined;
}

// Any format number passes, and so does the text form. Only a malformed header gives false.
bool CheckLexiconHeader(FileResource* resource, bool rewind) {
  std::string format;
  return ReadHeaderBlock(resource, rewind, true, &format) != HeaderForm::kBad;
}

}  // namespace lyrra
}  // namespace speech
