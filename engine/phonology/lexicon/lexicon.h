// Lexicon: the abstract pronunciation dictionary, keyed by word ID.
//
// A word ID names one word sense: several word IDs can share a spelling and
// one word ID can have several pronunciation variants. A pronunciation is a
// text of phone names separated by single blanks ("k a1 . t @0").
//
// Two kinds exist: CombinedLexicon (a text file of entries, type code 0)
// and MarisaLexicon (compressed tries, type code 4). Callers hold a
// Lexicon* and use only the virtual operations below; LexiconLoader::Load
// makes the right kind from a file. Word IDs that a lexicon returns (the
// compressed kind returns decimal numbers for most words) are passed back
// to it unchanged.
//
// Operations a kind does not support log "Operation not supported by this
// type of lexicon" at error level and return an empty result; callers treat
// an empty result as absence. Nothing throws.
//
// The order of the virtual operations is part of the interface.

#ifndef ENGINE_PHONOLOGY_LEXICON_LEXICON_H_
#define ENGINE_PHONOLOGY_LEXICON_LEXICON_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace speech {
namespace lyrra {

class FileResource;

// Lexicon type codes; 1 to 3 are not assigned.
enum LexiconType {
  kLexiconTypeCombined = 0,
  kLexiconTypeMarisa = 4,
  kLexiconTypeUndefined = 5,
};

class Lexicon {
 public:
  Lexicon() = default;
  Lexicon(const Lexicon&) = delete;
  Lexicon& operator=(const Lexicon&) = delete;
  virtual ~Lexicon() = default;

  // Drops every entry.
  virtual void Clear() = 0;
  virtual bool ContainsWordId(const std::string& word_id) const = 0;
  // Whether some variant of the word has a variant ID containing `probe`.
  // Default: logs an error and returns false.
  virtual bool ContainsPron(const std::string& word_id,
                            const std::string& probe) const;
  // Every variant's pronunciation in variant order; empty when absent.
  virtual std::vector<std::string> GetPronunciations(
      const std::string& word_id) const = 0;
  // Variant ID to pronunciation. Default: empty.
  virtual std::map<std::string, std::string> GetPronunciationMap(
      const std::string& word_id) const;
  // 0 for an absent word ID.
  virtual int NumVariants(const std::string& word_id) const = 0;
  // Empty for an absent word ID or a variant index out of range.
  virtual std::string GetPronunciation(const std::string& word_id,
                                       int variant) const = 0;
  // The variant whose ID is `variant_id`. Default: empty.
  virtual std::string GetPronunciationById(
      const std::string& word_id, const std::string& variant_id) const;
  // The variant's phone names.
  virtual std::vector<std::string> GetPhonemes(const std::string& word_id,
                                               int variant) const = 0;
  // Holds its place; no kind gives content. Default: empty.
  virtual std::vector<std::string> ReservedList() const;
  virtual std::vector<std::string> GetSpellings(
      const std::string& word_id) const = 0;
  // Spelling ID to spelling. Default: empty.
  virtual std::map<std::string, std::string> GetSpellingMap(
      const std::string& word_id) const;
  // Holds its place; no kind gives content.
  virtual std::string ReservedText() const = 0;
  virtual std::string ReservedInfo() const;
  // The entry's syntax class (LexiconProto.Entry.Syntax), 0 when absent.
  // Default: logs a warning and returns 0.
  virtual int GetSyntax(const std::string& word_id) const;
  // Default: logs a warning and returns an empty text.
  virtual std::string GetComment(const std::string& word_id) const;
  // Empty for an absent spelling.
  virtual std::vector<std::string> GetWordIdsForSpelling(
      const std::string& spelling) const = 0;
  virtual std::vector<std::string> GetAllWordIds() const = 0;
  virtual std::vector<std::string> GetAllSpellings() const = 0;
  // Default: GetWordIdsForSpelling(spelling) is not empty.
  virtual bool ContainsSpelling(const std::string& spelling) const;
  // Every spelling with more than one word ID, with its sorted word IDs.
  // Default: logs an error and returns an empty map.
  virtual std::map<std::string, std::vector<std::string>> FindHomographs()
      const;
  virtual int NumEntries() const = 0;
  // Reads the body of a lexicon file; DetectLexiconType has positioned the
  // resource. The flag is unused (the loader passes false).
  virtual bool Load(FileResource* resource, bool flag) = 0;
  // Writes the whole file, header included.
  virtual bool Save(FileResource* resource) const = 0;
  // The entry in the text form of LexiconProto.Entry; empty when absent.
  virtual std::string GetEntryText(const std::string& word_id) const = 0;
  // True when both hold the same content. Default: CompareLexicons.
  virtual bool Compare(const Lexicon& other) const;

  int type() const { return type_; }

 protected:
  // For the kinds' constructors.
  void set_type(int type) { type_ = type; }

  // The error line of operations a kind does not support.
  static void LogNotSupported();
  static void LogNotSupportedCurrently();

 private:
  int type_ = kLexiconTypeUndefined;
};

// "combined", "compressed_spellings_marisa" or "undefined or obsolete!".
const char* LexiconTypeName(int type);

// Reads a lexicon file's header block and returns its type code: 0 for the
// text form (first tokens "header:" and "\"CombinedLexicon\"", the resource
// then rewound to its first byte), 4 for the tagged form "GLOSS_WAY
// lexicon\nFormat 05\n" (the resource left at the first body byte, or
// rewound when `rewind` is set), 5 with an error logged otherwise.
int DetectLexiconType(FileResource* resource, bool rewind);

// As DetectLexiconType, but only checks that the header block is well
// formed, whatever its format number.
bool CheckLexiconHeader(FileResource* resource, bool rewind);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_PHONOLOGY_LEXICON_LEXICON_H_
