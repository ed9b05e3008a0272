/*
 * Tests TextNormalizerController against recording modules registered at static initialisation.
 * Each Recorder appends "<name>.<step>" to the shared calls vector and fails a step named in its
 * params. The tests can then check chain order, duplicate names, stopping at the first false, and
 * what Setup keeps after each kind of failure. The fixture clears calls before each test and
 * parses definitions into params_.
 */
#include "engine/text_normalizer/core/text_normalizer_controller.h"

#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;

// What the test modules did, in order.
std::vector<std::string> calls;

// Logs its calls; its params key "<name>.fail" names the step that fails.
class Recorder : public TextNormalizerModule {
 public:
  Recorder(TreeMap* params, Lexicon* lexicon, const std::string& name)
      : TextNormalizerModule(params, lexicon), name_(name) {}
  bool Setup() override { return Step("Setup"); }
  bool Init(ProjectFile*, FileResourceFactoryBase*,
            FileResourceFactoryBase*) override {
    return Step("Init");
  }
  bool Process(SynthesisOutput*) override { return Step("Process"); }

 private:
  // Appends to calls before deciding, so a failing step is still recorded; the key read is
  // "<name>_fail" (e.g. "b_fail"), whose string value names the one step to fail.
  bool Step(const std::string& step) {
    calls.push_back(name_ + "." + step);
    const std::string key = name_ + "_fail";
    // For b_fail "Process", b.Setup and b.Init pass and only b.Process returns false.
    return !(params()->Contains(key) &&
             params()->Get(key)->GetString() == step);
  }
  std::string name_;
};

class First : public Recorder {
 public:
  First(TreeMap* params, Lexicon* lexicon) : Recorder(params, lexicon, "a") {}
};
class Second : public Recorder {
 public:
  Second(TreeMap* params, Lexicon* lexicon) : Recorder(params, lexicon, "b") {}
};
class Third : public Recorder {
 public:
  Third(TreeMap* params, Lexicon* lexicon) : Recorder(params, lexicon, "c") {}
};
// Only processes, with the default Setup and Init.
class Plain : public TextNormalizerModule {
 public:
  using TextNormalizerModule::TextNormalizerModule;
  bool Process(SynthesisOutput*) override {
    calls.push_back("plain.Process");
    return true;
  }
};

TextNormalizerModule* NewFirst(TreeMap* p, Lexicon* l) { return new First(p, l); }
TextNormalizerModule* NewSecond(TreeMap* p, Lexicon* l) {
  return new Second(p, l);
}
// Registered as "Nothing" to make a known name whose factory yields no module.
TextNormalizerModule* NewNothing(TreeMap*, Lexicon*) { return nullptr; }

// The module name is the registered string, not the class: ModuleA makes First, whose calls read
// "a.*".
TextNormalizerModuleRegisterer first("ModuleA", NewFirst);
// A second registration of a name is ignored.
TextNormalizerModuleRegisterer again("ModuleA", NewSecond);
TextNormalizerModuleRegisterer second("ModuleB", NewSecond);
TextNormalizerModuleRegisterer nothing("Nothing", NewNothing);
// Registers under the class name "Third", while its calls read "c.*".
LYRRA_REGISTER_TEXT_NORMALIZER_MODULE(Third);
LYRRA_REGISTER_TEXT_NORMALIZER_MODULE(Plain);

class ControllerTest : public ::testing::Test {
 protected:
  // calls is global, so each test starts by emptying it.
  void SetUp() override { calls.clear(); }
  void Define(const std::string& definitions) {
    ASSERT_TRUE(TreeMap::ParseDefinition(definitions, &params_, nullptr));
  }
  TreeMap params_;
  TextNormalizerController controller_;
  SynthesisOutput output_;
};

TEST_F(ControllerTest, RunsTheChainInListOrder) {
  Define("text_norm.modules { \"ModuleA\" \"ModuleB\" \"Third\" \"ModuleA\" "
         "\"Plain\" } ;");
  ASSERT_TRUE(controller_.Setup(&params_, nullptr));
  EXPECT_EQ(controller_.size(), 5);
  // Five modules but four Setup entries: Plain's default Setup and Init record nothing.
  EXPECT_THAT(calls, ElementsAre("a.Setup", "b.Setup", "c.Setup", "a.Setup"));
  calls.clear();
  EXPECT_TRUE(controller_.Init(nullptr, nullptr, nullptr));
  EXPECT_TRUE(controller_.Process(&output_));
  EXPECT_THAT(calls, ElementsAre("a.Init", "b.Init", "c.Init", "a.Init",
                                 "a.Process", "b.Process", "c.Process",
                                 "a.Process", "plain.Process"));
  // A name twice makes two instances; lookups find the first.
  EXPECT_NE(controller_.GetModule("ModuleA"), nullptr);
  // The first ModuleA registration (NewFirst) is the one the chain used.
  EXPECT_NE(dynamic_cast<First*>(controller_.GetModule("ModuleA")), nullptr);
  // Names are matched exactly, with case.
  EXPECT_EQ(controller_.GetModule("modulea"), nullptr);
  calls.clear();
  EXPECT_TRUE(controller_.ProcessModule("ModuleA", &output_));
  EXPECT_FALSE(controller_.ProcessModule("Missing", &output_));
  // Only the first ModuleA instance ran; the failed lookup ran nothing.
  EXPECT_THAT(calls, ElementsAre("a.Process"));
}

TEST_F(ControllerTest, EmptyListMakesAnEmptyChain) {
  Define("text_norm.modules { } ;");
  // An empty list is valid and yields a chain whose Init and Process succeed by doing nothing.
  ASSERT_TRUE(controller_.Setup(&params_, nullptr));
  EXPECT_EQ(controller_.size(), 0);
  EXPECT_TRUE(controller_.Init(nullptr, nullptr, nullptr));
  EXPECT_TRUE(controller_.Process(&output_));
}

TEST_F(ControllerTest, SetupFailures) {
  struct Case {
    const char* definitions;
    const char* message;
    // Modules left in the chain after Setup fails: those set up before the failing name.
    int kept;
  };
  const Case cases[] = {
      {"other 1 ;", "XX Configuration does not contain text_norm.modules", 0},
      {"text_norm.modules { \"ModuleA\" \"ModuleB\" \"Unknown\" } ;",
       "Configuration does not contain text_norm module 'Unknown'", 2},
      {"text_norm.modules { \"ModuleA\" \"Nothing\" } ;",
       "Configuration does not contain text_norm module 'Nothing'", 1},
      {"text_norm.modules { \"moduleA\" } ;",
       "Configuration does not contain text_norm module 'moduleA'", 0},
      {"text_norm.modules { \"ModuleA\" \"ModuleB\" } ; b_fail \"Setup\" ;",
       "Failed to setup text_norm module 'ModuleB'", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.definitions);
    TreeMap params;
    ASSERT_TRUE(TreeMap::ParseDefinition(c.definitions, &params, nullptr));
    TextNormalizerController controller;
    // The capture is made per case so each case sees only its own errors.
    ScopedLogCapture log;
    calls.clear();
    EXPECT_FALSE(controller.Setup(&params, nullptr));
    // Each failure logs exactly one error.
    EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(EndsWith(c.message)));
    EXPECT_EQ(controller.size(), c.kept);
    // The module whose Setup failed gets no Init.
    calls.clear();
    controller.Init(nullptr, nullptr, nullptr);
    // Init runs only the kept modules, each a Recorder logging one entry.
    EXPECT_EQ(static_cast<int>(calls.size()), c.kept);
  }
}

TEST_F(ControllerTest, InitAndProcessStopAtTheFirstFalse) {
  Define("text_norm.modules { \"ModuleA\" \"ModuleB\" \"Third\" } ; "
         "b_fail \"Process\" ;");
  ASSERT_TRUE(controller_.Setup(&params_, nullptr));
  calls.clear();
  EXPECT_FALSE(controller_.Process(&output_));
  // Third is never reached once b.Process fails.
  EXPECT_THAT(calls, ElementsAre("a.Process", "b.Process"));

  TreeMap params;
  ASSERT_TRUE(TreeMap::ParseDefinition(
      "text_norm.modules { \"ModuleA\" \"ModuleB\" \"Third\" } ; a_fail "
      "\"Init\" ;",
      &params, nullptr));
  TextNormalizerController controller;
  ASSERT_TRUE(controller.Setup(&params, nullptr));
  calls.clear();
  // A second controller over its own params makes a's Init fail, so b and c get no Init.
  EXPECT_FALSE(controller.Init(nullptr, nullptr, nullptr));
  EXPECT_THAT(calls, ElementsAre("a.Init"));
}

TEST(ModuleRegistryTest, LookupOfUnknownNameFindsNothing) {
  EXPECT_EQ(TextNormalizerModuleRegistry::Find("NoSuchModule"), nullptr);
  // FindOrInsert kept the first factory for ModuleA, NewFirst, not NewSecond.
  EXPECT_EQ(TextNormalizerModuleRegistry::Find("ModuleA"), NewFirst);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
