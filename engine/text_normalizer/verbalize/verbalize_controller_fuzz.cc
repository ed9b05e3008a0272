// Runs the verbalisation pass over semiotic tokens whose class and parse
// fields come from the input, through the test verbaliser and each
// language's verbaliser: the pass must log and go on, never crash or end
// the process.
//
// Input: lines. The first is the token's class; each later line is one
// parse field, a kind byte ('s' text, 'i' integer read from the value, 'b'
// bool, 'l' text list, 'n' a map whose "number" is the integer, anything
// else a nested map) then "name=value"; a kind 'r' puts the text field into
// the token's "re_match" group instead. A line "--" starts the next token.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/common/core/project_file.h"
#include "engine/common/core/string_util.h"
#include "engine/common/core/testing/fuzz_target.h"
#include "engine/phonology/lexicon/testing/test_lexicon.h"
#include "engine/text_normalizer/verbalize/testing/rule_table.h"
#include "engine/text_normalizer/verbalize/testing/test_verbalizer.h"
#include "engine/text_normalizer/verbalize/testing/verbalizer_fixture.h"
#include "engine/text_normalizer/verbalize/verbalize_de.h"
#include "engine/text_normalizer/verbalize/verbalize_en.h"
#include "engine/text_normalizer/verbalize/verbalize_es.h"
#include "engine/text_normalizer/verbalize/verbalize_fr.h"
#include "engine/text_normalizer/verbalize/verbalize_it.h"
#include "engine/text_normalizer/verbalize/verbalize_ko.h"
#include "engine/text_normalizer/verbalize/verbalize_zh.h"
#include "engine/text_normalizer/verbalize/verbalize_zh_hk.h"

namespace speech {
namespace lyrra {
namespace {

// Params for the test verbaliser built in Fixture. Its one verbatim spelling pairs with one
// wordid, and Setup requires the two lists to have equal counts. The wordid "a_letter" is in the
// lexicon that Fixture gives that verbaliser.
const char kParams[] =
    "language \"de\" ; language_code \"de\" ;"
    "text_norm.verbalize.de.measure.kg { \"kilo\" } ;"
    "text_norm.verbalize.de.currency.eur { \"euro\" \"cent\" } ;"
    "text_norm.verbalize.de.phrase_punct { \".\" } ;"
    "text_norm.verbalize.de.verbatim_spellings { \"a\" } ;"
    "text_norm.verbalize.de.verbatim_wordids { \"a_letter\" } ;";

// German params for the German fixture. The verbatim spelling and wordid lists hold two entries
// each, so their counts match as Setup requires.
const char kGermanParams[] =
    "language \"de\" ; language_code \"de\" ;"
    "text_norm.verbalize.de.measure.kg { \"kilo\" \"kilos\" } ;"
    "text_norm.verbalize.de.measure.cm { \"zenti\" } ;"
    "text_norm.verbalize.de.currency.eur { \"\" \"\" \"euro\" \"euro\" "
    "\"cent\" \"cent\" } ;"
    "text_norm.verbalize.de.phrase_punct { \".\" } ;"
    "text_norm.verbalize.de.verbatim_spellings { \"a\" \".\" } ;"
    "text_norm.verbalize.de.verbatim_wordids { \"a_letter\" \"punkt\" } ;"
    "text_norm.verbalize.de.date.months { \"-\" \"januar\" \"mai\" } ;";

// Each rule table is text with one entry per line: a rule name, an input and an output, separated
// by tabs. RuleTableArchive turns the text into the archive a fixture is made from. Some outputs
// here are empty or just "_".
const char kGermanRules[] =
    "CARDINAL_NUMBER_NAME\t0\tnull\n"
    "CARDINAL_NUMBER_NAME\t1\teins\n"
    "CARDINAL_NUMBER_NAME\t2\tzwei\n"
    "CARDINAL_NUMBER_NAME\t3\tdrei\n"
    "CARDINAL_NUMBER_NAME\t12\tzwoelf\n"
    "CARDINAL_NUMBER_NAME\t19\tneunzehn\n"
    "CARDINAL_NUMBER_NAME\t21\teinund zwanzig\n"
    "CARDINAL_NUMBER_NAME\t101\t\n"
    "ORDINAL_NUMBER_NAME\t3. __MAS,NOM,WK\tdritte\n"
    "ORDINAL_NUMBER_NAME\t3. DAT,WK\tdritten DAT\n"
    "ORDINAL_NUMBER_NAME\t1. __FEM,NOM\t_\n";

// English params: one verbatim spelling and one wordid, and a negative_number_wordid that the
// German test params above lack.
const char kEnglishParams[] =
    "language \"en-US\" ; language_code \"en\" ;"
    "text_norm.verbalize.en.measure.m { \"metre\" \"metres\" } ;"
    "text_norm.verbalize.en.measure.s { \"second\" } ;"
    "text_norm.verbalize.en.currency.usd { \"us\" \"dollar\" \"dollars\" "
    "\"cent\" \"cents\" } ;"
    "text_norm.verbalize.en.phrase_punct { \".\" } ;"
    "text_norm.verbalize.en.negative_number_wordid \"minus\" ;"
    "text_norm.verbalize.en.verbatim_spellings { \"a\" } ;"
    "text_norm.verbalize.en.verbatim_wordids { \"a_letter\" } ;"
    "text_norm.verbalize.en.date.months { \"-\" \"january\" } ;";

// Besides CARDINAL_NUMBER_NAME, this table has one entry for each of three more rule names.
const char kEnglishRules[] =
    "CARDINAL_NUMBER_NAME\t0\tzero\n"
    "CARDINAL_NUMBER_NAME\t1\tone\n"
    "CARDINAL_NUMBER_NAME\t3\tthree\n"
    "CARDINAL_NUMBER_NAME\t19\tnineteen\n"
    "CARDINAL_NUMBER_NAME\t100\tone hundred\n"
    "UK_CARDINAL_NUMBER_NAME\t3\tthree\n"
    "PLURAL_CARDINAL_NUMBER_NAME\t90\tnineties\n"
    "HUNDREDS_CARDINAL_NUMBER_NAME\t1984\tnineteen hundred eighty four\n";

// Spanish params have no verbatim spelling or wordid lists.
const char kSpanishParams[] =
    "language \"es\" ; language_code \"es\" ;"
    "text_norm.verbalize.es.measure.km { \"km\" \"kms\" \"un\" } ;"
    "text_norm.verbalize.es.measure.m { \"m\" } ;"
    "text_norm.verbalize.es.currency.eur { \"\" \"euro\" \"euros\" "
    "\"ce^ntimo\" \"ce^ntimos\" \"un\" \"una\" \"\" } ;"
    "text_norm.verbalize.es.phrase_punct { \".\" } ;"
    "text_norm.verbalize.es.date.months { \"-\" \"enero\" } ;";

// The ORDINAL_NUMBER_NAME input is a digit followed by UTF-8 bytes written as escapes.
const char kSpanishRules[] =
    "CARDINAL_NUMBER_NAME\t0\tcero\n"
    "CARDINAL_NUMBER_NAME\t1\tuno\n"
    "CARDINAL_NUMBER_NAME\t16\tdieciséis\n"
    "CARDINAL_NUMBER_NAME_INFLECTED\t21 __FEM\tveintiuna __FEM\n"
    "ORDINAL_NUMBER_NAME\t3\xC2\xBA\ttercero\n"
    "SINGLE_DIGIT\t1\tuno\n";

// French measure and currency lists include entries that begin with a space before "__MAS", and
// the currency list includes empty entries.
const char kFrenchParams[] =
    "language \"fr\" ; language_code \"fr\" ;"
    "text_norm.verbalize.fr.measure.km { \"kilome<tre\" \"kilome<tres\" "
    "\" __MAS\" } ;"
    "text_norm.verbalize.fr.measure.m { \"m_x\" } ;"
    "text_norm.verbalize.fr.currency.eur { \"\" \"euro\" \"euros\" "
    "\"centime\" \"centimes\" \" __MAS\" \"\" \"de \" \"\" } ;"
    "text_norm.verbalize.fr.phrase_punct { \".\" } ;"
    "text_norm.verbalize.fr.date.months { \"-\" \"janvier\" } ;";

const char kFrenchRules[] =
    "SINGLE_DIGIT\t1\tun\n"
    "DOUBLE_DIGIT\t01\tzéro un\n"
    "TRIPLE_DIGIT\t123\tcent vingt-trois\n"
    "ORDINAL_NUMBER_NAME\t1er\tpremier\n"
    "CARDINAL_NUMBER_NAME\t0\tzéro\n"
    "CARDINAL_NUMBER_NAME\t1\tun\n"
    "CARDINAL_NUMBER_NAME_INFLECTED\t1 __FEM\tune __FEM\n"
    "CARDINAL_NUMBER_NAME_INFLECTED\t2 __MAS\tdeux\n";

// Italian lists put "__MAS" entries after the unit and currency names.
const char kItalianParams[] =
    "language \"it\" ; language_code \"it\" ;"
    "text_norm.verbalize.it.measure.m { \"metro\" \"metri\" \"__MAS\" } ;"
    "text_norm.verbalize.it.measure.s { \"s\" } ;"
    "text_norm.verbalize.it.currency.eur { \"\" \"euro\" \"euro\" "
    "\"centesimo\" \"centesimi\" \"__MAS\" \"__MAS\" } ;"
    "text_norm.verbalize.it.phrase_punct { \".\" } ;"
    "text_norm.verbalize.it.date.months { \"-\" \"gennaio\" } ;";

const char kItalianRules[] =
    "SINGLE_DIGIT\t8\totto\n"
    "DOUBLE_DIGIT\t12\tdodici\n"
    "ORDINAL_NUMBER_NAME\t1\xC2\xBA\tprimo\n"
    "ORDINAL_NUMBER_NAME\t3i\tt\n"
    "CARDINAL_NUMBER_NAME\t1\tuno\n"
    "CARDINAL_NUMBER_NAME\t12\tdodici e l'otto\n";

// Korean params have no date.months or verbatim lists.
const char kKoreanParams[] =
    "language \"ko\" ; language_code \"ko\" ;"
    "text_norm.verbalize.ko.measure.km { \"x\" } ;"
    "text_norm.verbalize.ko.currency.krw { \"x\" } ;"
    "text_norm.verbalize.ko.phrase_punct { \".\" } ;";

// Outputs are UTF-8 written as escaped bytes. One REAL_NUMBER output has leading, doubled and
// trailing spaces, and one WITH_COUNTER_WORD output is empty.
const char kKoreanRules[] =
    "DATE\t3\xEC\x9B\x94\t\xEC\x82\xBC\xEC\x9B\x94\n"
    "DATE_RANGE\t3-5\t\xEC\x82\xBC \xEC\x98\xA4\n"
    "DIGIT_SEQUENCE\t12\t\xEC\x9D\xBC \xEC\x9D\xB4\n"
    "EMAIL\ta@b\t\xEC\x97\x90\xEC\x9D\xB4 \xEB\xB9\x84\n"
    "ALPHABET_DIGIT_SEQUENCE\tA1\t\xEC\x97\x90\xEC\x9D\xB4 \xEC\x9D\xBC\n"
    "MEASURE\t3km\t\xEC\x82\xBC km\n"
    "MONEY\t5\t\xEC\x98\xA4 \xEC\x9B\x90\n"
    "NATIVE_CARDINAL_NUMBER_NAME\t3\t\xEC\x85\x8B\n"
    "REAL_NUMBER\t3\t\xEC\x82\xBC\n"
    "REAL_NUMBER\t1.5\t \xEC\x9D\xBC  \xEC\xA0\x90 \n"
    "SINO_CARDINAL\t2\t\xEC\x9D\xB4\n"
    "TELEPHONE_NUMBER\t010\t\xEA\xB3\xB5\n"
    "TIME\t3\t\xEC\x84\xB8 \xEC\x8B\x9C\n"
    "URL\ta.kr\t\xEC\xA0\x90\n"
    "VERBATIM_GONG\t0\t\xEA\xB3\xB5\n"
    "WITH_COUNTER_WORD\t3\t\xEC\x84\xB8\n"
    "WITH_COUNTER_WORD\t5x\t\n"
    "SPOKEN_PHRASE\tab\t\xEC\x95\x84\n";

// The Mandarin and Cantonese fixtures both take these params. zh.measure.m is an empty list. The
// two verbatim spellings match the two wordids in count.
const char kChineseParams[] =
    "language \"zh\" ; language_code \"zh\" ;"
    "text_norm.verbalize.zh.measure.km { \"km\" } ;"
    "text_norm.verbalize.zh.measure.m { } ;"
    "text_norm.verbalize.zh.currency.cny { \"a\" \"yuan\" \"c\" \"fen\" } ;"
    "text_norm.verbalize.zh.phrase_punct { \".\" } ;"
    "text_norm.verbalize.zh.verbatim_spellings { \"a\" \"1\" } ;"
    "text_norm.verbalize.zh.verbatim_wordids { \"a_letter\" \"yi\" } ;"
    "text_norm.verbalize.zh.date.months { \"-\" \"m1\" } ;";

// Readings whose characters the number reading cuts; 一 before the units
// that fix its tone.
const char kMandarinRules[] =
    "CARDINAL_2_LIANG3\t2\t\xE4\xB8\xA4\n"
    "CARDINAL_NUMBER_NAME_ER4\t2\t\xE4\xBA\x8C\n"
    "ORDINAL_NUMBER_NAME\t1\t\xE7\xAC\xAC\xE4\xB8\x80\n"
    "DECIMAL_NUMBER\t1\t\xE4\xB8\x80\n"
    "DECIMAL_NUMBER\t-1\t\xE8\xB4\x9F\xE4\xB8\x80\n"
    "DECIMAL_NUMBER\t11000\t\xE4\xB8\x80\xE4\xB8\x87\xE4\xB8\x80\xE5\x8D\x83\n"
    "DECIMAL_NUMBER\t3.05\t\xE4\xB8\x89\xE7\x82\xB9\xE9\x9B\xB6\xE4\xBA\x94\n"
    "GENERAL_CARDINAL_NUMBER\t12%\t\xE7\x99\xBE\xE5\x88\x86\xE4\xB9\x8B"
    "\xE5\x8D\x81\xE4\xBA\x8C\n"
    "DIGIT_STRING\t01\t\xE9\x9B\xB6\xE4\xB8\x80\n";

// The Cantonese table reuses several Mandarin inputs, each with its own output.
const char kCantoneseRules[] =
    "ORDINAL_NUMBER_NAME\t1\t\xE7\xAC\xAC\xE4\xB8\x80\n"
    "DECIMAL_NUMBER\t1\t\xE4\xB8\x80\n"
    "DECIMAL_NUMBER\t2\t\xE5\x85\xA9\n"
    "GENERAL_CARDINAL_NUMBER\t12%\t\xE7\x99\xBE\xE5\x88\x86\xE4\xB9\x8B"
    "\xE5\x8D\x81\xE4\xBA\x8C\n"
    "DIGIT_STRING\t01\t\xE9\x9B\xB6\xE4\xB8\x80\n";

// Seeds for the fuzzer, each one input in the line format described at the top. For example,
// "cardinal\niinteger=21\n--\nverbatim\nsverbatim=ab\n" makes two tokens: a cardinal whose
// parse.integer is 21, and a verbatim whose parse.verbatim is "ab".
std::vector<std::string> MakeSeeds() {
  // Some seeds carry edge values. "inumber=-9223372036854775808" is the smallest int64. "sstyle="
  // sets an empty string. "nminor=1" makes parse.minor.number 1. Lines beginning with "r" fill
  // re_match instead of parse.
  return {"cardinal\nsinteger=21\n",
          "cardinal\niinteger=21\n--\nverbatim\nsverbatim=ab\n",
          "spoken_punct\nspunct_name=punkt\n--\ncity_state\nbstate=1\n",
          "range\n--\nmoney\nscurrency=EUR\nmsub=x\n",
          "cardinal\ninumber=-9223372036854775808\nirange=3\n",
          "decimal\ninumber=3\nsfraction=05\nbnegative=1\n",
          "fraction\ninumerator=1\nidenominator=101\n",
          "date\niday=3\nimonth=1\niyear=1984\nsstyle=s3\n--\n"
          "date\niyear=1999\nsyear2=- 2001\n",
          "time\nihours=12\niminutes=40\nsstyle=s2\n--\n"
          "time\nihours=23\niminutes=58\nsstyle=s3\n",
          "measure\ninumber=1\nsunits=kg\nsnumber2=bis 3\n--\n"
          "measure\nstime_unit=s\nitime_major=1\nitime_minor=2\n",
          "money\nscurrency=EUR\nimajor=1\nnminor=1\nsstyle=s2\n",
          "telephone\nspart0=+0049\nspart1=030-12 7777777\n--\n"
          "telephone\nicountry_code=49\nbuse_plus=1\nmpart=x\n"
          "spart0=0\nspart1=12345678901234\n",
          "electronic\nslocal_part=a.b\nshostname=web1984-x_\n--\n"
          "lseq\nsletters=A.\n--\nscore\niscore1=3\niscore2=1\n",
          "ordinal\ninumber=3\nbfemale_name=1\nsordinal_context=mal\n",
          "telephone\nsstyle=s1\nicountry_code=44\nmpart=0\n--\n"
          "lseq\nsletters=ab\nsplural=s\n--\nrange\nsconnector=to\n",
          "time\nihours=9\niminutes=58\nssuffix=pm\nsstyle=s4\nszone=a\n",
          "date\nsweekday=Monday\niday=5\nimonth=1\niyear=1990\nbs=1\n",
          "percent\nsnumber=25\nsfraction=5\n--\n"
          "fraction\ninumber=2\ninumerator=1\nidenominator=8\n",
          "money\nscurrency=EUR\nimajor=2\nnminor=5\nsstyle=\n--\n"
          "money\nscurrency=EUR\nnminor=1\n",
          "measure\ninumber=1\nsunits=km\nsunits_prefix=k_\nsnumber2=01\n--\n"
          "fraction\nsglyphs=un demi\n",
          "telephone\nsstyle=s2\nspart0=800\nspart1=33355\nspart9=1\n--\n"
          "telephone\nsstyle=s3\nspart1=0612\n",
          "ordinal\ninumber=1\nssuffix=\xC2\xB0\n--\n"
          "time\nihours=12\niminutes=45\nsstyle=s5\n--\n"
          "time\nihours=10\niminutes=33\niseconds=1\nsstyle=s4\n",
          "percent\ninumber=12\n--\ndate\niday=1\nimonth=1\niyear=5\n"
          "sstyle=s2\n",
          "cardinal\nrnumber=3\n--\ncardinal\nrnumber=3\nsstyle=native\n--\n"
          "score\nrscore1=3\nrscore2=3\nrdelimiter=:\nrsuffix=x\n",
          "electronic\nremail_url=a.kr\n--\nfraction\nrnumerator=2\n"
          "rdenominator=2\n--\nmoney\nrnumber=5\nrsuffix=y\n",
          "range\nsstart=3\nsend=5\nsstart_metric=\nsstart_suffix=\n"
          "send_metric=x\n--\nrange\nsstyle=time_range\nsstart=3\nsend=3\n",
          "verbatim\nsstyle=address\nsprefix=a\nsarea_number=\n"
          "sarea_suffix=b\nsstreet_number_a=3\nistreet_number_b=3\n--\n"
          "date\nsstyle=date_season\nsdate_season=3\xEC\x9B\x94\n",
          "cardinal\ninumber=11000\ninumber2=-1\nsstyle=cardinal_yi2\n--\n"
          "digit\nsdigit_seq=1\nsstyle=digit_zero_single\n",
          "money\nscurrency=CNY\nimajor=2\nnminor=5\nsstyle=money_major_minor\n"
          "--\nmoney\nscurrency=cny\nimajor=3\nnminor=0\nsstyle=\n",
          "time\nihours=1\niminutes=1\niseconds=0\n--\ndate\niyear=2000\n"
          "sstyle=date_year_number\nimonth=1\niday=1\nsword=\n",
          "measure\ninumber=1\nsunits=km\nsfraction=5\n--\nmeasure\nsper=h\n"
          "--\npercent\ninumber=12\nsfraction=\n--\nlseq\nsletters=A1\n"};
}

// Holds the test verbaliser and one VerbalizerFixture per language. All of them are built once, in
// the constructor, and any failed step aborts.
struct Fixture {
  // Only lexicon and factory are initialised in this list. params stays empty until the body fills
  // it.
  Fixture()
      : lexicon(MakeWordListLexicon({"sil", "einund", "zwanzig", "a_letter"})),
        factory(TestCardinalArchive()) {
    // params must be filled before Setup below, because Setup checks the definitions and fails if
    // any are missing.
    TreeMap::ParseDefinition(kParams, &params, nullptr);
    // The verbaliser is given pointers to this fixture's own params and lexicon.
    verbalizer.reset(new TestVerbalizer(&params, lexicon.get()));
    // Init fails unless the project defines TextNormNumberGrammar, as the controller test shows.
    ProjectFile project;
    project.SetString("TextNormNumberGrammar", "grammar.far");
    // Setup runs before Init. The || stops at the first call that fails, so Init never runs after
    // a failed Setup.
    if (!verbalizer->Setup() ||
        !verbalizer->Init(&project, &factory, nullptr)) {
      // Ends the process before any input runs against a verbaliser that failed to set up.
      abort();
    }
    // Naming the languages' constructors keeps their registrations linked
    // in.
    VerbalizeDe(&params, lexicon.get());
    VerbalizeEn(&params, lexicon.get());
    VerbalizeEs(&params, lexicon.get());
    VerbalizeFr(&params, lexicon.get());
    VerbalizeIt(&params, lexicon.get());
    VerbalizeKo(&params, lexicon.get());
    VerbalizeZh(&params, lexicon.get());
    VerbalizeZhHk(&params, lexicon.get());
    // Each Make gets a registered verbaliser name, that language's params text, a word list and a
    // rule archive. The || chain stops at the first failure, so no later fixture is made.
    if (!german.Make("VerbalizeDe", kGermanParams,
                     {"sil", "null", "eins", "zwei", "drei", "zwoelf",
                      "neunzehn", "einund", "zwanzig", "dritte", "dritten",
                      "minus", "ein", "uhr", "bis", "komma", "hundert"},
                     RuleTableArchive(kGermanRules)) ||
        !english.Make("VerbalizeEn", kEnglishParams,
                      {"sil", "zero", "one", "three", "nineteen", "hundred",
                       "minus", "point", "o_letter", "a_letter"},
                      RuleTableArchive(kEnglishRules)) ||
        !spanish.Make("VerbalizeEs", kSpanishParams,
                      {"sil", "cero", "uno", "diecise^is", "veintiuna",
                       "tercero", "menos", "euros"},
                      RuleTableArchive(kSpanishRules)) ||
        !french.Make("VerbalizeFr", kFrenchParams,
                     {"sil", "ze>ro", "un", "une", "deux", "premier", "cent",
                      "vingt-trois", "moins_adverb", "virgule", "euros"},
                     RuleTableArchive(kFrenchRules)) ||
        !italian.Make("VerbalizeIt", kItalianParams,
                      {"sil", "otto", "uno", "dodici", "e", "primo", "meno",
                       "virgola", "metro", "euro"},
                      RuleTableArchive(kItalianRules)) ||
        !korean.Make("VerbalizeKo", kKoreanParams,
                     {"sil", "\xEC\x82\xBC", "\xEC\x84\xB8", "\xEA\xB3\xB5"},
                     RuleTableArchive(kKoreanRules)) ||
        !mandarin.Make(
            "VerbalizeZh", kChineseParams,
            {"sil", "\xE4\xB8\x80_yi1", "\xE4\xB8\x80_yi2", "\xE4\xB8\x80_yi4",
             "\xE4\xB8\xA4", "yuan", "a_letter", "m1"},
            RuleTableArchive(kMandarinRules)) ||
        !cantonese.Make("VerbalizeZhHk", kChineseParams,
                        {"sil", "\xE4\xB8\x80", "\xE5\x85\xA9_leong5", "yuan",
                         "a_letter", "m1"},
                        RuleTableArchive(kCantoneseRules))) {
      abort();
    }
  }
  // Shared by the test verbaliser and the language constructor calls in the body.
  TreeMap params;
  std::unique_ptr<CombinedLexicon> lexicon;
  // Serves the cardinal archive to the test verbaliser's Init.
  ArchiveFactory factory;
  std::unique_ptr<TestVerbalizer> verbalizer;
  // One fixture per language. Mandarin and Cantonese share kChineseParams but take different word
  // lists and rule tables.
  VerbalizerFixture german;
  VerbalizerFixture english;
  VerbalizerFixture spanish;
  VerbalizerFixture french;
  VerbalizerFixture italian;
  VerbalizerFixture korean;
  VerbalizerFixture mandarin;
  VerbalizerFixture cantonese;
};

// Adds one field line to the token. The first byte picks the kind, the text up to '=' is the name,
// and the rest is the value.
void AddField(LinguisticItem* token, const std::string& line) {
  // An empty line adds nothing and leaves the token open for more fields.
  if (line.empty()) return;
  // The caller adds "parse" when it opens the token, so this Get finds the map.
  TreeMap* parse = token->features().Get("parse")->GetFeats();
  const size_t equals = line.find('=');
  // Example: for "iinteger=21", equals is 8, so name is substr(1, 7) = "integer" and value is
  // "21". A line with no '=', such as "sfoo", gives name "foo" and an empty value.
  const std::string name = line.substr(1, equals == std::string::npos
                                              ? std::string::npos
                                              : equals - 1);
  const std::string value =
      equals == std::string::npos ? "" : line.substr(equals + 1);
  switch (line[0]) {
    // Writes to the token's own re_match group, next to parse rather than inside it. If AddFeats
    // returns null, the line is dropped.
    case 'r':
      if (TreeMap* re_match = token->features().AddFeats("re_match")) {
        re_match->SetString(name, value);
      }
      break;
    case 's':
      parse->SetString(name, value);
      break;
    // The integer comes from StringToLong of the value text.
    case 'i':
      parse->Set(name, Val::NewInt(StringToLong(value)));
      break;
    // Makes a nested map under the name. For example, "nminor=5" gives parse.minor.number = 5.
    case 'n':
      if (TreeMap* nested = parse->AddFeats(name)) {
        nested->Set("number", Val::NewInt(StringToLong(value)));
      }
      break;
    // Any non-empty value counts as true, so "bx=0" sets true and "bx=" sets false.
    case 'b':
      parse->Set(name, Val::NewBool(!value.empty()));
      break;
    case 'l':
      // The list holds the value twice.
      parse->Set(name, new Val(std::vector<std::string>{value, value}));
      break;
    // Any other kind byte makes a nested map whose key and string value are both the value. For
    // example, "xsub=y" gives parse.sub.y = "y".
    default:
      if (TreeMap* nested = parse->AddFeats(name)) {
        nested->SetString(value, value);
      }
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Hands the command line and the seed maker to the shared fuzz-target setup.
  return speech::lyrra::InitializeFuzzTarget(*argc, *argv,
                                             speech::lyrra::MakeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace speech::lyrra;
  // Built on the first input and kept for the rest of the process. It is never deleted, so the
  // costly setup runs only once.
  static Fixture* fixture = new Fixture();
  // Holds the input bytes as they are, NUL bytes included.
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The same text is parsed again for each of the nine verbalisers. Each Process call therefore
  // gets a fresh utterance, with nothing left over from another verbaliser's pass.
  for (VerbalizeController* verbalizer :
       {static_cast<VerbalizeController*>(fixture->verbalizer.get()),
        static_cast<VerbalizeController*>(fixture->german.verbalizer()),
        static_cast<VerbalizeController*>(fixture->english.verbalizer()),
        static_cast<VerbalizeController*>(fixture->spanish.verbalizer()),
        static_cast<VerbalizeController*>(fixture->french.verbalizer()),
        static_cast<VerbalizeController*>(fixture->italian.verbalizer()),
        static_cast<VerbalizeController*>(fixture->korean.verbalizer()),
        static_cast<VerbalizeController*>(fixture->mandarin.verbalizer()),
        static_cast<VerbalizeController*>(fixture->cantonese.verbalizer())}) {
    SynthesisOutput output;
    output.utterance.reset(new LinguisticUtterance());
    std::istringstream input(text);
    std::string line;
    LinguisticItem* token = nullptr;
    while (std::getline(input, line)) {
      // The first line of the input, and the first line after "--", opens a token. Its name and
      // semiotic_class both become that line. Because of this, two "--" lines in a row make a
      // token whose class is "--".
      if (token == nullptr) {
        token = output.utterance->token_stream()->AppendNew();
        token->features().SetString("name", line);
        token->features().SetString("type", "NAW");
        token->features().SetString("status", "ok");
        token->features().SetString("semiotic_class", line);
        // Adds an empty parse map before any field, because AddField looks it up.
        token->features().AddFeats("parse");
      } else if (line == "--") {
        token = nullptr;
      } else {
        AddField(token, line);
      }
    }
    // The pass's result is not checked. Only a crash or a process exit counts as a failure here.
    verbalizer->Process(&output);
  }
  return 0;
}
