/*
 * Checks that WriteUnitIdentity stores each field as an INT under its own name and keeps its full
 * range and sign.
 */
#include "engine/unit_selection/core/unit_identity.h"

#include "engine/common/core/tree_map.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

TEST(UnitIdentityTest, WritesEveryFieldWithItsSignAndRange) {
  TreeMap features;
  // The initializers follow the struct's order: start_pm, filename_id, num_pm_to_mid, reserved1,
  // num_pm_to_end, reserved2, model_id, id, prev_id.
  WriteUnitIdentity({1, 2, 3, 0, 4, 0, 5, 6, 7}, &features);
  // This second write replaces the first under the same seven names. Its extremes show the
  // unsigned fields stay positive (65535, 255) while the signed ones keep -3 and -1.
  WriteUnitIdentity({65535, 40000, 200, 0, 255, 0, -3, 12, -1}, &features);
  EXPECT_EQ(features.features().size(), 7u);  // one value per name
  const struct {
    const char* name;
    int64_t value;
  } kExpected[] = {{"unit_id", 12},        {"start_pm", 65535},
                   {"num_pm_to_mid", 200}, {"num_pm_to_end", 255},
                   {"filename_id", 40000}, {"model_id", -3},
                   {"prev_unit_id", -1}};
  for (const auto& e : kExpected) {
    SCOPED_TRACE(e.name);
    const Val* value = features.Get(e.name);
    EXPECT_EQ(value->type(), Val::INT);
    EXPECT_EQ(value->GetInt(), e.value);
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
