// Affine 3x3 transform of the matrix draws, and the lazily built 2-D transform.
#pragma once

namespace Orvo {

class Matrix3x3 {
public:
    // Row-major: m[r][c]; a point is the column (x, y, 1).
    float m[3][3];

    Matrix3x3() { LoadIdentity(); }
    explicit Matrix3x3(bool loadIdentity)
    {
        if (loadIdentity)
            LoadIdentity();
    }
    Matrix3x3(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22);
    void Set(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22);

    void LoadIdentity();
    void Zero();

    static void Multiply(const Matrix3x3& a, Matrix3x3& out, const Matrix3x3& b);
    Matrix3x3& operator*=(const Matrix3x3& b);

    void TransformPoint(float out[2], const float point[2]) const;
    void TransformVector(float out[3], const float vec[3]) const;

    // Each builder multiplies from the left: a later call applies after the earlier ones.
    void Translate(float tx, float ty);
    void Rotate(float radians);
    void RotateDegrees(float degrees);
    void Scale(float sx, float sy);
};

// Degrees to radians with single-precision pi, taken in double as the drawing code always has.
float DegreesToRadians(float degrees);

// Stays a simple form (translations around one rotation or one scale) as long as it can,
// so the draw can use a plain, mirrored, stretched or rotated blit.
class Transform2D {
public:
    Transform2D();

    void Translate(float tx, float ty);
    void Rotate(float radians);
    void RotateDegrees(float degrees);
    void Scale(float sx, float sy);
    void MakeComplex();
    const Matrix3x3& GetMatrix() const;

    mutable Matrix3x3 mMatrix;
    mutable bool mDirty = true;
    bool mComplex = false;
    bool mHaveRot = false;
    bool mHaveScale = false;
    float mTransX1 = 0;
    float mTransY1 = 0;
    float mTransX2 = 0;
    float mTransY2 = 0;
    float mScaleX = 1;
    float mScaleY = 1;
    float mRot = 0;

private:
    void Rebuild() const;
};

} // namespace Orvo
