// Test doubles for the verbalisers: a verbaliser whose only handler is the
// cardinal one, a resource factory over archive bytes, and the test
// archive that both the tests and the fuzz target load.
//
//   TestVerbalizer verbalizer(params, lexicon);
//   ArchiveFactory factory(TestCardinalArchive());
//   ProjectFile project;
//   project.SetString("TextNormNumberGrammar", "grammar.far");
//   verbalizer.Setup() && verbalizer.Init(&project, &factory, nullptr);

#ifndef ENGINE_TEXT_NORMALIZER_VERBALIZE_TESTING_TEST_VERBALIZER_H_
#define ENGINE_TEXT_NORMALIZER_VERBALIZE_TESTING_TEST_VERBALIZER_H_

#include <memory>
#include <string>

#include "engine/synthesizer/file_resource_factory.h"
#include "engine/text_normalizer/verbalize/fst_verbalizer.h"

namespace speech {
namespace lyrra {

// Cardinals: "parse.integer" through CARDINAL_NUMBER_NAME. Every other
// class gives no words, apart from the controller's defaults.
class TestVerbalizer : public FstVerbalizer {
 public:
  using FstVerbalizer::FstVerbalizer;

  void VerbalizeDigit(LinguisticUtterance*, LinguisticItem*, bool) override {}
  void VerbalizeCardinal(LinguisticUtterance* utterance, LinguisticItem* token,
                         bool full_one) override;
  void VerbalizeDecimal(LinguisticUtterance*, LinguisticItem*) override {}
  void VerbalizeOrdinal(LinguisticUtterance*, LinguisticItem*) override {}
  void VerbalizeMeasure(LinguisticUtterance*, LinguisticItem*) override {}
  void VerbalizePercent(LinguisticUtterance*, LinguisticItem*) override {}
  void VerbalizeElectronic(LinguisticUtterance*, LinguisticItem*) override {}
  void VerbalizeScore(LinguisticUtterance*, LinguisticItem*) override {}
  void VerbalizeDate(LinguisticUtterance*, LinguisticItem*) override {}
  void VerbalizeTime(LinguisticUtterance*, LinguisticItem*) override {}
  void VerbalizeFraction(LinguisticUtterance*, LinguisticItem*) override {}
  void VerbalizeLetters(LinguisticUtterance*, LinguisticItem*) override {}
  void VerbalizeMoney(LinguisticUtterance*, LinguisticItem*) override {}
  void VerbalizeTelephone(LinguisticUtterance*, LinguisticItem*) override {}

 protected:
  // True when the grammar holds CARDINAL_NUMBER_NAME.
  bool LoadGrammarRules() override;
};

// Makes memory resources holding a copy of the same bytes.
class ArchiveFactory : public FileResourceFactoryBase {
 public:
  explicit ArchiveFactory(std::string bytes) : bytes_(std::move(bytes)) {}
  std::unique_ptr<FileResource> NewResource() override;

 private:
  std::string bytes_;
};

// An archive whose CARDINAL_NUMBER_NAME maps "21" to "einund zwanzig".
std::string TestCardinalArchive();

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_VERBALIZE_TESTING_TEST_VERBALIZER_H_
