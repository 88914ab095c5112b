/*
 * Builds spheres and planes as indexed triangle meshes and answers the geometric questions asked
 * of a mesh. Both builders first push a grid of vertices, with the normal and channel 1 coordinate
 * in the same order so that one index serves all three arrays, then join neighbouring grid points
 * into triangles. Sizes they cannot use give an empty mesh, which IsValid accepts.
 */
#include <hostapp/render/mesh.h>

#include <cmath>
#include <numbers>

namespace render {

// Nothing is range-checked here: f must be a valid face and its indices must pass IsValid first.
// Swapping two vertices of a face flips the normal.
Point3 Mesh::FaceNormal(int f) const {
    const auto& fc = faces[f];
    return Normalize(CrossProd(verts[fc[1]] - verts[fc[0]], verts[fc[2]] - verts[fc[0]]));
}

Box3 Mesh::Bounds() const {
    Box3 b;
    // The box starts from the first vertex, so an empty mesh has to leave with the default box.
    if (verts.empty()) return b;
    b.pmin = b.pmax = verts[0];
    for (const auto& v : verts) {
        for (int k = 0; k < 3; ++k) {
            b.pmin[k] = std::fmin(b.pmin[k], v[k]);
            b.pmax[k] = std::fmax(b.pmax[k], v[k]);
        }
    }
    return b;
}

bool Mesh::IsValid() const {
    const int n = static_cast<int>(verts.size());
    if (normals.size() != verts.size()) return false;
    for (const auto& fc : faces)
        for (int i : fc)
            if (i < 0 || i >= n) return false;
    // An empty channel counts as absent; a filled one needs a UVW for every vertex.
    for (const auto& ch : mapChannels)
        if (!ch.empty() && ch.size() != verts.size()) return false;
    for (const auto& v : verts)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
    return true;
}

Mesh MakeSphere(float radius, int segments) {
    Mesh m;
    // Negated so that a NaN radius is refused too.
    if (!(radius > 0.0f) || segments < 3) return m;
    // At least two rings: with one, both vertex rows would be poles and no triangle would be made.
    const int rings = segments / 2 < 2 ? 2 : segments / 2;
    const int cols = segments + 1;
    const float pi = std::numbers::pi_v<float>;
    m.mapChannels.resize(2);
    const size_t verts = static_cast<size_t>(rings + 1) * static_cast<size_t>(cols);
    m.verts.reserve(verts);
    m.normals.reserve(verts);
    m.mapChannels[1].reserve(verts);
    // The two polar rings give one triangle a column, the others two: 8 segments make 4 rings and
    // 48 triangles.
    m.faces.reserve(2 * static_cast<size_t>(rings - 1) * static_cast<size_t>(segments));
    for (int r = 0; r <= rings; ++r) {
        float lat = pi * static_cast<float>(r) / static_cast<float>(rings);
        float z = std::cos(lat), s = std::sin(lat);
        for (int c = 0; c < cols; ++c) {
            float lon = 2.0f * pi * static_cast<float>(c) / static_cast<float>(segments);
            Point3 n(s * std::cos(lon), s * std::sin(lon), z);
            m.verts.push_back(n * radius);
            m.normals.push_back(n);
            m.mapChannels[1].push_back(
                Point3(static_cast<float>(c) / static_cast<float>(segments),
                       1.0f - static_cast<float>(r) / static_cast<float>(rings), 0.0f));
        }
    }
    for (int r = 0; r < rings; ++r) {
        for (int c = 0; c < segments; ++c) {
            // With 4 segments a row has 5 vertices, so r = 1, c = 2 gives a = 7, b = 8, d = 12, e
            // = 13.
            int a = r * cols + c, b = a + 1, d = a + cols, e = d + 1;
            // Degenerate triangles at the poles are left out.
            if (r != 0) m.faces.push_back({a, d, b});
            if (r != rings - 1) m.faces.push_back({b, d, e});
        }
    }
    return m;
}

Mesh MakePlane(float width, float length, int segments) {
    Mesh m;
    if (!(width > 0.0f) || !(length > 0.0f) || segments < 1) return m;
    m.mapChannels.resize(2);
    const int n = segments + 1;
    const size_t verts = static_cast<size_t>(n) * static_cast<size_t>(n);
    m.verts.reserve(verts);
    m.normals.reserve(verts);
    m.mapChannels[1].reserve(verts);
    m.faces.reserve(2 * static_cast<size_t>(segments) * static_cast<size_t>(segments));
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            float u = static_cast<float>(i) / static_cast<float>(segments);
            float v = static_cast<float>(j) / static_cast<float>(segments);
            m.verts.push_back(Point3((u - 0.5f) * width, (v - 0.5f) * length, 0.0f));
            m.normals.push_back(Point3(0.0f, 0.0f, 1.0f));
            m.mapChannels[1].push_back(Point3(u, v, 0.0f));
        }
    }
    for (int j = 0; j < segments; ++j) {
        for (int i = 0; i < segments; ++i) {
            // With 2 segments, the cell i = 1, j = 1 gives 4, 5, 7, 8: triangles 4-5-8 and 4-8-7,
            // counter-clockwise seen from +Z.
            int a = j * n + i, b = a + 1, c = a + n, d = c + 1;
            m.faces.push_back({a, b, d});
            m.faces.push_back({a, d, c});
        }
    }
    return m;
}

}  // namespace render
