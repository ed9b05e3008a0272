/*
 * Tests ParamsAssigner on TreeMaps built in place: an empty registration, and defaults overwritten
 * by a params structure with conversions between types. It also tests how SetParams picks the
 * structure to read and logs a missing one through the engine logger.
 */
#include "libs/app_utils/params_assigner.h"

#include <string>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/tree_map.h"
#include "engine/common/core/val.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

TEST(ParamsAssignerTest, NothingRegistered) {
  ParamsAssigner assigner;
  assigner.Assign();
  EXPECT_THAT(assigner.entries(), IsEmpty());
}

TEST(ParamsAssignerTest, DefaultsThenParams) {
  TreeMap root;
  TreeMap* params = root.AddFeats("analysis");
  params->SetInt("rate", 3);
  params->SetInt("count", 7);
  params->SetString("name", "given");
  params->Set("on", Val::NewBool(true));
  params->SetFloat("frame", 2.5f);
  ParamsAssigner assigner;
  // The start values differ from both the defaults and the params, so each assignment shows.
  float rate = -1;
  int count = -1;
  int missing = -1;
  std::string name;
  bool on = false;
  int frame = 0;
  assigner.Add(&rate, "rate", 1.0f);
  assigner.Add(&count, "count", "how many", 1);
  assigner.Add(&missing, "missing", 9);
  assigner.Add(&name, "name", std::string("default"));
  assigner.Add(&on, "on", false);
  // An int variable bound to a float feature checks truncation: 2.5 becomes 2.
  assigner.Add(&frame, "frame", 0);
  EXPECT_EQ(assigner.entries()[0].description, "rate");
  EXPECT_EQ(assigner.entries()[1].description, "how many");
  ASSERT_TRUE(assigner.SetParams(root, "analysis"));
  assigner.Assign();
  EXPECT_EQ(rate, 3.0f);  // an integer feature in a float
  EXPECT_EQ(count, 7);
  EXPECT_EQ(missing, 9);
  EXPECT_EQ(name, "given");
  EXPECT_TRUE(on);
  EXPECT_EQ(frame, 2);

  // AssignDefaults alone undoes what the params set.
  assigner.AssignDefaults();
  EXPECT_EQ(name, "default");
  EXPECT_EQ(count, 1);
}

TEST(ParamsAssignerTest, SetParams) {
  TreeMap root;
  root.SetInt("x", 4);
  ParamsAssigner assigner;
  int x = 0;
  assigner.Add(&x, "x", 1);
  // An empty name reads root itself, so its top-level x is found.
  ASSERT_TRUE(assigner.SetParams(root, ""));
  assigner.Assign();
  EXPECT_EQ(x, 4);

  ScopedLogCapture log;
  EXPECT_FALSE(assigner.SetParams(root, "absent"));
  EXPECT_FALSE(assigner.SetParams(root, "x"));  // not a structure
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(MatchesRegex(".*Params file does not contain feature "
                                       "structure 'absent'\n"),
                          MatchesRegex(".*structure 'x'\n")));
  TreeMap empty;
  // A root without features succeeds for any name and is then read itself.
  EXPECT_TRUE(assigner.SetParams(empty, "absent"));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
