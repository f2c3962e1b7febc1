/*
 * Pins down the order in which matrix and transform operations combine, mostly by mapping a point
 * and comparing where it lands. The matrix tests cover the builders, products and vectors. The
 * transform tests also check which sequences stay in the simple form of separate fields and which
 * switch to the complex one, and that GetMatrix maps points correctly in both.
 */
#include "graphics/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace MatrixTest {

using namespace Orvo;

namespace {

// TransformPoint takes its output first. The tolerance absorbs the rounding in the angle and in
// the sines and cosines.
void ExpectMaps(const Matrix3x3& m, float x, float y, float ex, float ey)
{
    float in[2] = {x, y}, out[2];
    m.TransformPoint(out, in);
    EXPECT_NEAR(out[0], ex, 1e-4f);
    EXPECT_NEAR(out[1], ey, 1e-4f);
}

const float kHalfPi = 1.5707964f;

} // namespace

// Each call acts on the result of the earlier ones. Moving the origin to (5, 0) and then turning
// gives (0, -5), while turning first leaves it at (5, 0).
TEST(Matrix3x3, BuildersApplyInCallOrder)
{
    Matrix3x3 rot;
    rot.Rotate(kHalfPi);
    ExpectMaps(rot, 1, 0, 0, -1);

    Matrix3x3 tr;
    tr.Translate(5, 0);
    tr.Rotate(kHalfPi);
    ExpectMaps(tr, 0, 0, 0, -5);

    Matrix3x3 rt;
    rt.Rotate(kHalfPi);
    rt.Translate(5, 0);
    ExpectMaps(rt, 0, 0, 5, 0);

    Matrix3x3 s;
    s.Scale(2, 3);
    s.Translate(1, 1);
    ExpectMaps(s, 1, 1, 3, 4);

    Matrix3x3 d;
    d.RotateDegrees(90);
    ExpectMaps(d, 1, 0, 0, -1);
}

TEST(Matrix3x3, ProductsAndVectors)
{
    Matrix3x3 a(1, 2, 3, 4, 5, 6, 7, 8, 9), b(9, 8, 7, 6, 5, 4, 3, 2, 1), out(false);
    // The middle argument receives a times b: the first entry is 1*9 + 2*6 + 3*3 = 30.
    Matrix3x3::Multiply(a, out, b);
    const float expected[3][3] = {{30, 24, 18}, {84, 69, 54}, {138, 114, 90}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(out.m[r][c], expected[r][c]);
    a *= b;
    // The opposite order, b times a, would give 18 here.
    EXPECT_EQ(a.m[2][0], 138);
    float v[3] = {1, 1, 1}, r[3];
    b.TransformVector(r, v);
    // Rows are multiplied with the vector: 9 + 8 + 7 = 24, where the first column would sum to 18.
    EXPECT_EQ(r[0], 24);
    EXPECT_EQ(r[2], 6);
    Matrix3x3 z;
    z.Zero();
    EXPECT_EQ(z.m[1][1], 0);
}

// A translation before the rotation goes into the first pair of fields and one after it into the
// second. The point (8, 8) moves to the origin, is unaffected by the turn and ends at (100, 50).
TEST(Transform2D, StaysSimpleAroundOneRotation)
{
    Transform2D t;
    t.Translate(-8, -8);
    t.Rotate(0.5f);
    t.Translate(100, 50);
    EXPECT_FALSE(t.mComplex);
    EXPECT_EQ(t.mTransX1, -8);
    EXPECT_EQ(t.mTransY1, -8);
    EXPECT_EQ(t.mRot, 0.5f);
    EXPECT_EQ(t.mTransX2, 100);
    EXPECT_EQ(t.mTransY2, 50);
    ExpectMaps(t.GetMatrix(), 8, 8, 100, 50);
}

// A scale stays simple as the first step, even as a horizontal mirror. A vertical mirror, a second
// scale, or a scale next to a rotation or after a translation makes the transform complex.
TEST(Transform2D, WhenScalesBecomeComplex)
{
    struct Step {
        char op; // 't' translate, 's' scale, 'r' rotate
        float a, b;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool complex;
        float px, py, ex, ey; // a point and where the whole transform maps it
    } cases[] = {
        {"translate then scale", {{'t', 3, 0}, {'s', 2, 2}}, true, 1, 1, 8, 2},
        {"scale then translate", {{'s', 2, 2}, {'t', 3, 0}}, false, 1, 1, 5, 2},
        {"horizontal mirror", {{'s', -1, 1}}, false, 1, 2, -1, 2},
        {"double mirror", {{'s', -1, 1}, {'s', -1, 1}}, true, 1, 2, 1, 2},
        {"vertical mirror", {{'s', 1, -1}}, true, 1, 2, 1, -2},
        {"rotate then scale", {{'r', kHalfPi, 0}, {'s', 2, 2}}, true, 1, 0, 0, -2},
        {"scale then rotate", {{'s', 2, 2}, {'r', kHalfPi, 0}}, true, 1, 0, 0, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transform2D t;
        for (const Step& s : c.steps) {
            if (s.op == 't')
                t.Translate(s.a, s.b);
            else if (s.op == 's')
                t.Scale(s.a, s.b);
            else
                t.Rotate(s.a);
        }
        EXPECT_EQ(t.mComplex, c.complex);
        ExpectMaps(t.GetMatrix(), c.px, c.py, c.ex, c.ey);
    }
    Transform2D s;
    s.Scale(2, 2);
    s.Translate(3, 0);
    // The move follows the scale, so it belongs in the second pair. In the first it would be
    // doubled, sending x = 1 to 8 instead of 5.
    EXPECT_EQ(s.mTransX2, 3);
    EXPECT_EQ(s.mTransX1, 0);
}

}  // namespace MatrixTest
