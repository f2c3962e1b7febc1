/*
 * Composes affine transforms for column points, either directly in a 3x3 matrix or as a few
 * recorded numbers that become a matrix when needed. Matrix3x3 multiplies each new step from the
 * left. Transform2D collects translations, a rotation or a scale and marks itself dirty; GetMatrix
 * then builds the matrix through Rebuild. Once a sequence no longer fits that form, MakeComplex
 * builds the matrix one last time and later calls work on it directly.
 */
#include "graphics/Matrix.h"

#include <cmath>

namespace Orvo {

Matrix3x3::Matrix3x3(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
                     float m22)
{
    Set(m00, m01, m02, m10, m11, m12, m20, m21, m22);
}

void Matrix3x3::Set(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
                    float m22)
{
    m[0][0] = m00; m[0][1] = m01; m[0][2] = m02;
    m[1][0] = m10; m[1][1] = m11; m[1][2] = m12;
    m[2][0] = m20; m[2][1] = m21; m[2][2] = m22;
}

void Matrix3x3::LoadIdentity()
{
    Set(1, 0, 0, 0, 1, 0, 0, 0, 1);
}

void Matrix3x3::Zero()
{
    Set(0, 0, 0, 0, 0, 0, 0, 0, 0);
}

void Matrix3x3::Multiply(const Matrix3x3& a, Matrix3x3& out, const Matrix3x3& b)
{
    // The product is gathered in a local matrix because the callers here pass the same object as
    // an input and as out. Writing straight to out would spoil elements still to be read.
    Matrix3x3 r(false);
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c) {
            float s = 0.0f;
            s = s + a.m[row][0] * b.m[0][c];
            s = s + a.m[row][1] * b.m[1][c];
            s = s + a.m[row][2] * b.m[2][c];
            r.m[row][c] = s;
        }
    out = r;
}

Matrix3x3& Matrix3x3::operator*=(const Matrix3x3& b)
{
    Multiply(*this, *this, b);
    return *this;
}

// The point's third coordinate is taken as 1 and the bottom row is ignored. Both results are
// computed before either is stored, so out and p may be the same array.
void Matrix3x3::TransformPoint(float out[2], const float p[2]) const
{
    float x = m[0][0] * p[0] + m[0][1] * p[1] + m[0][2];
    float y = m[1][0] * p[0] + m[1][1] * p[1] + m[1][2];
    out[0] = x;
    out[1] = y;
}

void Matrix3x3::TransformVector(float out[3], const float v[3]) const
{
    float r[3];
    for (int row = 0; row < 3; ++row)
        r[row] = m[row][0] * v[0] + m[row][1] * v[1] + m[row][2] * v[2];
    out[0] = r[0];
    out[1] = r[1];
    out[2] = r[2];
}

void Matrix3x3::Translate(float tx, float ty)
{
    Matrix3x3 t;
    t.m[0][2] = tx;
    t.m[1][2] = ty;
    Multiply(t, *this, *this);
}

void Matrix3x3::Rotate(float radians)
{
    float c = std::cos(radians);
    float s = std::sin(radians);
    // With y pointing down, a positive angle turns counter-clockwise on screen: at 90 degrees the
    // point (1, 0) goes to about (0, -1).
    Matrix3x3 r(c, s, 0, -s, c, 0, 0, 0, 1);
    Multiply(r, *this, *this);
}

float DegreesToRadians(float degrees)
{
    return float(double(degrees) * double(3.1415927f) / 180.0);
}

void Matrix3x3::RotateDegrees(float degrees)
{
    Rotate(DegreesToRadians(degrees));
}

void Matrix3x3::Scale(float sx, float sy)
{
    Matrix3x3 s(sx, 0, 0, 0, sy, 0, 0, 0, 1);
    Multiply(s, *this, *this);
}

// The matrix can start uninitialised because mDirty starts true, so the first Rebuild loads the
// identity before anything reads it through GetMatrix.
Transform2D::Transform2D() : mMatrix(false) {}

void Transform2D::Translate(float tx, float ty)
{
    if (mComplex) {
        mMatrix.Translate(tx, ty);
        return;
    }
    mDirty = true;
    // A translation made before any rotation or scale is kept apart from one made after it,
    // because the earlier one must itself be turned.
    if (mHaveRot || mHaveScale) {
        mTransX2 += tx;
        mTransY2 += ty;
    } else {
        mTransX1 += tx;
        mTransY1 += ty;
    }
}

void Transform2D::Rotate(float radians)
{
    if (mComplex) {
        mMatrix.Rotate(radians);
        return;
    }
    if (mHaveScale) {
        MakeComplex();
        mMatrix.Rotate(radians);
        return;
    }
    mRot += radians;
    mHaveRot = true;
    mDirty = true;
}

void Transform2D::RotateDegrees(float degrees)
{
    Rotate(DegreesToRadians(degrees));
}

void Transform2D::Scale(float sx, float sy)
{
    if (mComplex) {
        mMatrix.Scale(sx, sy);
        return;
    }
    // Only a single horizontal mirror can stay simple; anything else needs the matrix.
    if (mHaveRot || mTransX1 != 0 || mTransY1 != 0 || (sx < 0 && mScaleX * sx != -1.0f) || sy < 0) {
        MakeComplex();
        mMatrix.Scale(sx, sy);
        return;
    }
    mScaleX *= sx;
    mScaleY *= sy;
    mHaveScale = true;
    mDirty = true;
}

void Transform2D::MakeComplex()
{
    if (mComplex)
        return;
    // Rebuild also clears mDirty. From here on the matrix is the only true state, and a later
    // Rebuild would overwrite it from the old simple fields if the flag were still set.
    mComplex = true;
    Rebuild();
}

const Matrix3x3& Transform2D::GetMatrix() const
{
    Rebuild();
    return mMatrix;
}

void Transform2D::Rebuild() const
{
    if (!mDirty)
        return;
    mDirty = false;
    mMatrix.LoadIdentity();
    mMatrix.m[0][2] = mTransX1;
    mMatrix.m[1][2] = mTransY1;
    // The scale can be written straight onto the diagonal: Scale switches to the matrix when a
    // first translation exists, so that translation is zero here.
    if (mHaveScale) {
        mMatrix.m[0][0] = mScaleX;
        mMatrix.m[1][1] = mScaleY;
    } else if (mHaveRot) {
        mMatrix.Rotate(mRot);
    }
    if (mTransX2 != 0 || mTransY2 != 0)
        mMatrix.Translate(mTransX2, mTransY2);
}

} // namespace Orvo
