// Lower-casing of UTF-8 text.
//
// The browser build has no case tables of its own: it keeps one
// process-wide lower-case table (code point to code point) that the page
// refills for every utterance by sending the text with its lower-case form
// (SetLowercaseTable). ToLower maps each code point found in the table and
// leaves every other one unchanged.
//
// SetLowercaseTable may run on one thread while ToLower runs on another:
// each refill publishes a complete new table, and a conversion uses either
// the whole old table or the whole new one.

#ifndef ENGINE_COMMON_CORE_UTF8_CASE_CONVERTER_H_
#define ENGINE_COMMON_CORE_UTF8_CASE_CONVERTER_H_

#include <memory>
#include <string>

namespace speech {
namespace lyrra {

// A platform's case conversion for one language.
class Utf8CaseConverterImp {
 public:
  explicit Utf8CaseConverterImp(const std::string& language)
      : language_(language) {}
  virtual ~Utf8CaseConverterImp() = default;

  virtual std::string ToLower(const std::string& text) const = 0;
  virtual std::string Transform(const std::string& text) const = 0;

  const std::string& language() const { return language_; }

 private:
  std::string language_;
};

// The browser platform's conversion: through the process-wide table.
class Utf8CaseConverterImpVitrelCapsa : public Utf8CaseConverterImp {
 public:
  using Utf8CaseConverterImp::Utf8CaseConverterImp;

  std::string ToLower(const std::string& text) const override;
  // The text unchanged.
  std::string Transform(const std::string& text) const override;
};

class Utf8CaseConverter {
 public:
  // `language` is a language code; the browser platform keeps it unused.
  explicit Utf8CaseConverter(const std::string& language);
  Utf8CaseConverter(const Utf8CaseConverter&) = delete;
  Utf8CaseConverter& operator=(const Utf8CaseConverter&) = delete;

  std::string ToLower(const std::string& text) const {
    return implementation_->ToLower(text);
  }
  std::string Transform(const std::string& text) const {
    return implementation_->Transform(text);
  }

 private:
  std::unique_ptr<Utf8CaseConverterImp> implementation_;
};

// Replaces the lower-case table with the pairs of code points of `text` and
// `lower` taken position by position; a code point that occurs more than
// once maps to the partner of its last occurrence. Pairs in which either
// code point is 0, a surrogate or above U+10FFFF are left out. When the two
// texts have different numbers of code points, logs an error and leaves
// the table empty.
void SetLowercaseTable(const std::string& text, const std::string& lower);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_UTF8_CASE_CONVERTER_H_
