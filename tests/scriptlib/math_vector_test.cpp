// The ten vector operations and what others give.
#include <gtest/gtest.h>

#include <vector>

#include "scriptlib/math_vector.h"

namespace vorlax {
namespace {

// Copies the first count floats of the result, so one comparison checks both how many floats an
// operation gives and their values.
std::vector<float> Values(const VectorResult& r) { return std::vector<float>(r.values, r.values + r.count); }

// Worked numbers: operation 4 gives 1·4 + 2·5 + 3·6 = 32 as one float. Operation 5 on (2, 3, 4)
// and (5, 6, 7) gives (3·7 − 4·6, 4·5 − 2·7, 2·6 − 3·5) = (−3, 6, −3). Operation 10 on (3, 4, 12)
// gives 13. Operations 0 and 11 give no floats.
TEST(MathVector, EachOperationGivesItsFloats) {
  struct Case {
    int32_t operation;
    Vector3 a;
    Vector3 b;
    std::vector<float> expected;
  };
  const Case cases[] = {
      {1, {1, 2, 3}, {4, 5, 6}, {5, 7, 9}},
      {2, {1, 2, 3}, {4, 5, 6}, {-3, -3, -3}},
      {3, {1, 2, 3}, {4, 5, 6}, {4, 8, 12}},  // scaled by b.x alone
      {4, {1, 2, 3}, {4, 5, 6}, {32}},
      {5, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {5, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
      {5, {2, 3, 4}, {5, 6, 7}, {-3, 6, -3}},
      {7, {3, 4, 0}, {}, {0.6f, 0.8f, 0}},
      {7, {0.000001f, 0, 0}, {}, {0.000001f, 0, 0}},  // too short: left as it is
      {8, {1, -1, 0}, {0, 1, 0}, {1, 1, 0}},
      {9, {1, 2, 3}, {4, 5, 6}, {0}},
      {10, {3, 4, 12}, {}, {13}},
      {0, {1, 2, 3}, {4, 5, 6}, {}},
      {11, {1, 2, 3}, {4, 5, 6}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    const std::vector<float> got = Values(VectorOperation(c.operation, c.a, c.b, AngleUnit::kDegrees));
    // ASSERT stops this case when the counts differ, so the loop never indexes past the end of the
    // expected floats.
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_FLOAT_EQ(got[i], c.expected[i]) << i;
  }
}

// For operation 6, a.x is the angle and a.y the length. 90 degrees with length 2 gives about (0,
// 2), and pi radians gives about (-2, 0). The third float is 0 even though a.z was 7.
TEST(MathVector, PolarTakesTheAngleInTheUnit) {
  const std::vector<float> degrees = Values(VectorOperation(6, {90, 2, 7}, {}, AngleUnit::kDegrees));
  ASSERT_EQ(degrees.size(), 3u);
  EXPECT_NEAR(degrees[0], 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(degrees[1], 2.0f);
  EXPECT_EQ(degrees[2], 0.0f);
  const std::vector<float> radians = Values(VectorOperation(6, {3.1415927f, 2, 0}, {}, AngleUnit::kRadians));
  ASSERT_EQ(radians.size(), 3u);
  EXPECT_FLOAT_EQ(radians[0], -2.0f);
  EXPECT_NEAR(radians[1], 0.0f, 1e-6f);
}

}  // namespace
}  // namespace vorlax
