// Triangle meshes for the host's renderer, in the object's own frame: vertices, faces,
// smooth per-vertex normals (so shading is smooth) beside the geometric face normals (so
// faceting shows), and mapping channels of per-vertex UVW coordinates.
//
// Plain values; safe to share between render threads once built.
#pragma once
#include <sdk/export.h>
#include <sdk/point3.h>
#include <sdk/shadecontext.h>

#include <array>
#include <vector>

namespace render {

struct HOST_APP_API Mesh {
    std::vector<Point3> verts;
    std::vector<std::array<int, 3>> faces;  // counter-clockwise seen from the front
    std::vector<Point3> normals;            // one per vertex, unit length
    // Channel c holds one UVW per vertex, or is empty when the mesh has no such channel.
    std::vector<std::vector<Point3>> mapChannels;

    // Unit normal of face f from its winding.
    Point3 FaceNormal(int f) const;
    Box3 Bounds() const;
    // Face indices in range, normals and channels sized to the vertices.
    bool IsValid() const;
    bool HasMapChannel(int c) const {
        return c >= 0 && c < static_cast<int>(mapChannels.size()) && !mapChannels[c].empty();
    }
};

// Sphere about the origin; latitude rings from +Z to -Z. UVW channel 1 is longitude and
// latitude in [0, 1] (the seam column is doubled so the coordinates do not wrap).
HOST_APP_API Mesh MakeSphere(float radius, int segments);
// Plane in the XY plane facing +Z, centred on the origin; UVW channel 1 spans [0, 1].
HOST_APP_API Mesh MakePlane(float width, float length, int segments);

}  // namespace render
