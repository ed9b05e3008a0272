/*
 * Tests the pole-scaling postfilter in three parts: line parsing through ReadScaleFile on
 * in-memory files, key and centre extraction from model names, and the spreading of first
 * coefficients over frames by Apply. A last test loads from a temporary directory through a
 * counting factory to check path resolution and refusal. Error counts come from a log capture
 * around each call.
 */
#include "engine/hmm/synthesizer_common/pole_scaling_mcep_postfilter.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/project_file.h"
#include "engine/common/core/simple_file_resource.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_directory.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// "{" and six characters, then the rest.
std::string Line(const std::string& rest) { return "{abcdef" + rest; }

// Reads the text as one scale file and expects ReadScaleFile's fixed true result.
PoleScalingPostfilter Read(const std::string& text) {
  PoleScalingPostfilter postfilter;
  MemoryFileResource file(text);
  EXPECT_TRUE(postfilter.ReadScaleFile(&file));
  return postfilter;
}

// The coefficients stored for key at index, or {-1} when there are none.
std::vector<float> At(const PoleScalingPostfilter& postfilter,
                      const std::string& key, size_t index) {
  // No test here stores -1 as a coefficient, so {-1} marks an absent key or state.
  auto it = postfilter.table().find(key);
  if (it == postfilter.table().end() || index >= it->second.size()) {
    return {-1};
  }
  return it->second[index];
}

// Gives the key, index and expected coefficients per line; errors is the number of error logs. The
// "-s-1" and "-s65" lines fail the index bounds, and the overflowing index saturates above 64.
// "-sx" falls to state 0, and a list-element nan is logged only at state 2.
TEST(PoleScalingPostfilterTest, Lines) {
  const struct {
    std::string line;
    std::string key;
    size_t index;
    std::vector<float> stored;  // {-1}: no entry
    int errors;
  } cases[] = {
      {Line("^a-b+c -s2}=0.5,0.25"), "^a-b+c", 2, {0.5f, 0.25f}, 0},
      {"  " + Line("^a-b+c -s2}=0.5,0.25 rest") + " \r", "^a-b+c", 2,
       {0.5f, 0.25f}, 0},
      {Line("^a b -s1}=3"), "^a b", 1, {3}, 0},  // a blank without '-'
      {Line("^a-b+c -s2}0.5"), "^a-b+c", 2, {-1}, 0},
      {Line("^a-b+c -s-1}=0.5"), "^a-b+c", 0, {-1}, 0},
      {Line("^a-b+c -sx}=0.5"), "^a-b+c", 0, {0.5f}, 0},
      {Line("^a-b+c -s5}=nan"), "^a-b+c", 5, {0}, 1},
      {Line("^a-b+c -s5}=1.0,nan"), "^a-b+c", 5, {1, 0}, 0},
      {Line("^a-b+c -s2}=1.0,nan"), "^a-b+c", 2, {1, 0}, 1},
      {Line("^a-b+c -s2}=1.0,,2.0"), "^a-b+c", 2, {1, 2}, 0},
      {Line("^a-b+c -s2}=1e999,-inf"), "^a-b+c", 2, {0, 0}, 0},
      {Line("^a-b+c -s2}="), "^a-b+c", 2, {-1}, 0},
      {Line("^a-b+c -s64}=7"), "^a-b+c", 64, {7}, 0},
      {Line("^a-b+c -s65}=7"), "^a-b+c", 65, {-1}, 0},
      {Line("^a-b+c -s99999999999999999999}=7"), "^a-b+c", 0, {-1}, 0},
      {"x" + Line("^a-b+c -s2}=1"), "^a-b+c", 2, {-1}, 0},
      {"{abcde", "", 0, {-1}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ScopedLogCapture log;
    PoleScalingPostfilter postfilter = Read(c.line + "\n");
    EXPECT_EQ(At(postfilter, c.key, c.index), c.stored);
    EXPECT_EQ(log.Texts(kLogLevelError).size(),
              static_cast<size_t>(c.errors));
  }
}

// Only the value list that is exactly nan is logged; the later k lines show an overwrite keeping
// the tail of the longer list.
TEST(PoleScalingPostfilterTest, NanMessageAndLaterLinesOverwrite) {
  ScopedLogCapture log;
  PoleScalingPostfilter postfilter =
      Read(Line("^a-b+c -s5}=nan") + "\n" + Line("k -s1}=1,2,3") + "\n" +
           Line("k -s1}=9") + "\n" + Line("k -s0}=4"));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Invalid value (nan) in ^a-b+c 5 ")));
  EXPECT_THAT(At(postfilter, "k", 1), ElementsAre(9, 2, 3));
  EXPECT_THAT(At(postfilter, "k", 0), ElementsAre(4));
}

// Keys drop the first character and stop at '='; "x-ab" shows that a '-' right after it starts the
// centre.
TEST(PoleScalingPostfilterTest, ModelNames) {
  const struct {
    const char* name;
    const char* key;
    const char* centre;
  } cases[] = {
      {"x^a-b+c=d", "^a-b+c", "b"},  {"x^a-sil+b=c", "^a-sil+b", "sil"},
      {"x", "", ""},                 {"xa-b-c+d", "a-b-c+d", "bc"},
      {"x-ab", "-ab", "ab"},
  };
  for (const auto& c : cases) {
    std::string key, centre;
    PoleScalingPostfilter::ParseModelName(c.name, &key, &centre);
    EXPECT_EQ(key, c.key) << c.name;
    EXPECT_EQ(centre, c.centre) << c.name;
  }
}

class ApplyTest : public ::testing::Test {
 protected:
  // Builds a model with one state per entry, each lasting that many frames.
  void Model(const std::string& name, const std::vector<uint32_t>& frames) {
    auto model = std::make_unique<hmm::Model>(
        static_cast<uint32_t>(frames.size()), nullptr, nullptr);
    model->set_name(name);
    for (size_t s = 0; s < frames.size(); ++s) {
      model->state(static_cast<uint32_t>(s)).duration = frames[s];
    }
    models_.models().push_back(std::move(model));
  }
  // Every frame must hold exactly one value; an empty frame reads as -1.
  std::vector<float> Values() const {
    std::vector<float> values;
    for (const std::vector<float>& frame : set_.mcep_scale_factors) {
      EXPECT_EQ(frame.size(), 1u);
      values.push_back(frame.empty() ? -1 : frame[0]);
    }
    return values;
  }

  hmm::ModelList models_;
  ParameterGeneratorSet set_;
};

// The silence model's three frames get 0 with no error; the two frames of ^a-b+c then get state
// 0's first coefficient.
TEST_F(ApplyTest, FramesGetTheirStatesFirstCoefficient) {
  PoleScalingPostfilter postfilter =
      Read(Line("^a-b+c -s0}=0.5,0.25") + "\n" + Line("^a-b+c -s2}=0.7"));
  Model("x^p-sil+q=r", {3});
  Model("x^a-b+c=d", {2});
  ScopedLogCapture log;
  postfilter.Apply(models_, &set_);
  EXPECT_THAT(Values(), ElementsAre(0, 0, 0, 0.5f, 0.5f));
  EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty());

  // States without coefficients (1, and 3 beyond the list) give 0; a
  // missing model is reported each time and gives 0.
  models_.models().clear();
  set_.mcep_scale_factors.clear();
  // Four states: 0 and 2 have lines, 1 has an empty list, and 3 lies past the three-entry list.
  Model("x^a-b+c=d", {1, 1, 1, 1});
  // The same unknown key twice logs twice, once per model.
  Model("x^m-n+o=p", {1});
  Model("x^m-n+o=p", {1});
  postfilter.Apply(models_, &set_);
  EXPECT_THAT(Values(), ElementsAre(0.5f, 0, 0.7f, 0, 0, 0));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("No scale coefficients found for model "
                                    "'^m-n+o'"),
                          HasSubstr("No scale coefficients found for model "
                                    "'^m-n+o'")));
}

// The second Apply finds every frame filled and keeps the first postfilter's values.
TEST_F(ApplyTest, SecondRunKeepsTheFirstValues) {
  PoleScalingPostfilter first = Read(Line("^a-b+c -s0}=0.5"));
  PoleScalingPostfilter second = Read(Line("^a-b+c -s0}=0.9"));
  Model("x^a-b+c=d", {3});
  first.Apply(models_, &set_);
  second.Apply(models_, &set_);
  EXPECT_THAT(Values(), ElementsAre(0.5f, 0.5f, 0.5f));
}

// Opens files on disk.
class DiskFactory : public FileResourceFactoryBase {
 public:
  // Counts resources so the test can see that Load makes one per opened name.
  std::unique_ptr<FileResource> NewResource() override {
    ++made;
    return std::make_unique<SimpleFileResource>();
  }
  int made = 0;
};

TEST(PoleScalingPostfilterLoadTest, DataFilesOfTheProjectOnly) {
  TempDirectory directory("/tmp/pole_scaling_XXXXXX");
  ASSERT_TRUE(directory.ok());
  directory.Write("scales.txt", Line("^a-b+c -s0}=0.5") + "\n");
  ProjectFile project;
  project.SetPrefix(directory.path());
  DiskFactory factory;

  PoleScalingPostfilter postfilter;
  // A relative name is resolved under the project prefix and read from disk.
  ASSERT_TRUE(postfilter.Load(project, &factory, "scales.txt"));
  EXPECT_EQ(factory.made, 1);
  EXPECT_THAT(At(postfilter, "^a-b+c", 0), ElementsAre(0.5f));

  ScopedLogCapture log;
  PoleScalingPostfilter missing;
  EXPECT_FALSE(missing.Load(project, &factory, "absent.txt"));
  // The error shows the resolved path, prefix plus name.
  const std::string path = directory.path() + "/absent.txt";
  EXPECT_THAT(log.Texts(kLogLevelError),
              Contains(HasSubstr("failed to open scale file " + path +
                                 " for reading")));
  // Each refused name logs one error and returns before any resource is made; the table stays
  // empty throughout.
  for (const char* refused :
       {"/etc/passwd", "../scales.txt", "a/../../b", "..", "@/x", ""}) {
    log.Clear();
    EXPECT_FALSE(missing.Load(project, &factory, refused)) << refused;
    EXPECT_EQ(log.Texts(kLogLevelError).size(), 1u) << refused;
  }
  EXPECT_TRUE(missing.table().empty());
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
