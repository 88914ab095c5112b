// Matrix3: an affine transform as four rows of Point3 (three axes and a translation).
// Points transform as row vectors: p * M. Plain value type.
#pragma once
#include "point3.h"
#include <cmath>

class Matrix3 {
public:
    constexpr Matrix3() : m_{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}} {}
    constexpr Matrix3(const Point3& r0, const Point3& r1, const Point3& r2, const Point3& r3)
        : m_{r0, r1, r2, r3} {}

    constexpr const Point3& GetRow(int i) const { return m_[i]; }
    constexpr void SetRow(int i, const Point3& p) { m_[i] = p; }
    constexpr Point3 GetTrans() const { return m_[3]; }
    constexpr void SetTrans(const Point3& p) { m_[3] = p; }
    constexpr void IdentityMatrix() { *this = Matrix3(); }
    constexpr bool IsIdentity() const { return *this == Matrix3(); }
    constexpr bool operator==(const Matrix3&) const = default;

    constexpr Point3 PointTransform(const Point3& p) const {
        return {p.x * m_[0].x + p.y * m_[1].x + p.z * m_[2].x + m_[3].x,
                p.x * m_[0].y + p.y * m_[1].y + p.z * m_[2].y + m_[3].y,
                p.x * m_[0].z + p.y * m_[1].z + p.z * m_[2].z + m_[3].z};
    }
    constexpr Point3 VectorTransform(const Point3& v) const {
        return {v.x * m_[0].x + v.y * m_[1].x + v.z * m_[2].x,
                v.x * m_[0].y + v.y * m_[1].y + v.z * m_[2].y,
                v.x * m_[0].z + v.y * m_[1].z + v.z * m_[2].z};
    }

    // A then B: p * (A * B) == (p * A) * B.
    constexpr Matrix3 operator*(const Matrix3& b) const {
        Matrix3 r;
        for (int i = 0; i < 3; ++i) r.m_[i] = b.VectorTransform(m_[i]);
        r.m_[3] = b.PointTransform(m_[3]);
        return r;
    }
    constexpr Matrix3& operator*=(const Matrix3& b) { return *this = *this * b; }

    static constexpr Matrix3 Translation(const Point3& t) {
        Matrix3 r;
        r.m_[3] = t;
        return r;
    }
    static constexpr Matrix3 Scale(const Point3& s) {
        return Matrix3({s.x, 0, 0}, {0, s.y, 0}, {0, 0, s.z}, {0, 0, 0});
    }
    // Rotations by an angle in radians, counter-clockwise looking down the axis.
    static Matrix3 RotateX(float a) {
        float c = std::cos(a), s = std::sin(a);
        return Matrix3({1, 0, 0}, {0, c, s}, {0, -s, c}, {0, 0, 0});
    }
    static Matrix3 RotateY(float a) {
        float c = std::cos(a), s = std::sin(a);
        return Matrix3({c, 0, -s}, {0, 1, 0}, {s, 0, c}, {0, 0, 0});
    }
    static Matrix3 RotateZ(float a) {
        float c = std::cos(a), s = std::sin(a);
        return Matrix3({c, s, 0}, {-s, c, 0}, {0, 0, 1}, {0, 0, 0});
    }

private:
    Point3 m_[4];
};

// The inverse of an affine transform; a singular matrix gives the identity.
inline Matrix3 Inverse(const Matrix3& m) {
    const Point3 &a = m.GetRow(0), &b = m.GetRow(1), &c = m.GetRow(2);
    float det = DotProd(a, CrossProd(b, c));
    if (det == 0.0f || !std::isfinite(det)) return Matrix3();
    float inv = 1.0f / det;
    Point3 r0 = CrossProd(b, c) * inv, r1 = CrossProd(c, a) * inv, r2 = CrossProd(a, b) * inv;
    // Columns of the inverse of the 3x3 part are r0, r1, r2.
    Matrix3 out({r0.x, r1.x, r2.x}, {r0.y, r1.y, r2.y}, {r0.z, r1.z, r2.z}, {0, 0, 0});
    out.SetTrans(-out.VectorTransform(m.GetTrans()));
    return out;
}

inline Point3 operator*(const Point3& p, const Matrix3& m) { return m.PointTransform(p); }
inline Point3 VectorTransform(const Matrix3& m, const Point3& v) { return m.VectorTransform(v); }
