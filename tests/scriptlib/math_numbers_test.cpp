// Rounding, the angle units and the functions scripts call by name.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "scriptlib/math_numbers.h"

namespace vorlax {
namespace {

// Halves go away from zero in both signs, so 0.5 gives 1 and -0.5 gives -1. Values beyond the
// int32 range clamp to its ends, and NaN gives 0.
TEST(MathNumbers, RoundingGoesHalfAwayFromZeroAndSaturates) {
  struct Case {
    double value;
    int32_t rounded;
  };
  const Case cases[] = {
      {2.5, 3},   {-2.5, -3}, {2.4999, 2},       {-0.2, 0},          {0.0, 0},
      {0.5, 1},   {-0.5, -1}, {1e10, INT32_MAX}, {-1e10, INT32_MIN}, {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundToInt32(c.value), c.rounded) << c.value;
  // Truncation drops the fraction toward zero: -2.9 gives -2, where rounding would give -3.
  EXPECT_EQ(TruncateToInt32(-2.9), -2);
  EXPECT_EQ(TruncateToInt32(2.9), 2);
}

TEST(MathNumbers, DegreesUseTheirOwnPi) {
  // 3.141592654 / 180, not the double closest to pi / 180.
  EXPECT_DOUBLE_EQ(ToRadians(180.0, AngleUnit::kDegrees), 3.141592654);
  EXPECT_DOUBLE_EQ(ToRadians(2.0, AngleUnit::kRadians), 2.0);
  // The same constant serves the way back: 3.141592654 radians give 180 degrees.
  EXPECT_DOUBLE_EQ(FromRadians(3.141592654, AngleUnit::kDegrees), 180.0);
  EXPECT_DOUBLE_EQ(FromRadians(0.25, AngleUnit::kRadians), 0.25);
}

TEST(MathNumbers, TrigonometryFollowsTheUnit) {
  // Exact equality holds here because 90 degrees converts to a sine that is exactly 1.0f. The next
  // line shows that the same 90 is taken as radians when the unit says so.
  EXPECT_EQ(Sine(90.0f, AngleUnit::kDegrees), 1.0f);
  EXPECT_FLOAT_EQ(Sine(90.0f, AngleUnit::kRadians), 0.89399666f);  // sin of 90 radians
  EXPECT_EQ(Cosine(180.0f, AngleUnit::kDegrees), -1.0f);
  EXPECT_FLOAT_EQ(Cosine(0.0f, AngleUnit::kRadians), 1.0f);
  // Tangent of 45 degrees misses 1 by a little, so this case needs a tolerance.
  EXPECT_NEAR(Tangent(45.0f, AngleUnit::kDegrees), 1.0f, 1e-6f);
  // The inverse functions give their angle in the unit: asin(1) is 90 in degrees and pi/2 as a
  // float in radians.
  EXPECT_EQ(ArcSine(1.0f, AngleUnit::kDegrees), 90.0f);
  EXPECT_EQ(ArcSine(1.0f, AngleUnit::kRadians), 1.5707964f);
  EXPECT_EQ(ArcCosine(0.5f, AngleUnit::kDegrees), 60.0f);
  EXPECT_EQ(ArcTangent(1.0f, AngleUnit::kDegrees), 45.0f);
  EXPECT_EQ(ArcTangent(-1.0f, AngleUnit::kRadians), -0.78539819f);
  // Arguments outside -1..1 give NaN, not a clamped angle.
  EXPECT_TRUE(std::isnan(ArcSine(2.0f, AngleUnit::kDegrees)));
  EXPECT_TRUE(std::isnan(ArcCosine(-1.5f, AngleUnit::kRadians)));
}

TEST(MathNumbers, RootsLogarithmsAndPowers) {
  EXPECT_EQ(SquareRoot(6.25f), 2.5f);
  EXPECT_TRUE(std::isnan(SquareRoot(-1.0f)));
  EXPECT_FLOAT_EQ(NaturalLog(std::exp(2.0f)), 2.0f);
  EXPECT_EQ(Log10(1000.0f), 3.0f);
  // The logarithm of zero gives negative infinity.
  EXPECT_EQ(NaturalLog(0.0f), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(Power(2.0f, 10.0f), 1024.0f);
  EXPECT_EQ(Power(9.0f, 0.5f), 3.0f);
  EXPECT_EQ(Power(2.0f, -2.0f), 0.25f);
}

}  // namespace
}  // namespace vorlax
