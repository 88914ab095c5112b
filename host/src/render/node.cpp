/*
 * Turns keyframes into object matrices and recipes into meshes. A node keeps its keys sorted by
 * time, with no two at the same time; SetTransform upholds that order, TransformAt relies on it to
 * find the keys around a time, and GetObjectTM makes the blend a matrix. The key list is never
 * empty here, because the constructor puts in one key and SetTransform only replaces or adds.
 */
#include <hostapp/render/node.h>

#include <algorithm>

namespace render {

Matrix3 NodeTransform::ToMatrix() const {
    // Left factors act first: scale, then the turns about x, y and z, then the move, so the
    // position itself is neither scaled nor turned.
    return Matrix3::Scale(scale) * Matrix3::RotateX(rotation.x) * Matrix3::RotateY(rotation.y) *
           Matrix3::RotateZ(rotation.z) * Matrix3::Translation(position);
}

Mesh MeshRecipe::Build() const {
    switch (kind) {
        case Sphere: return MakeSphere(size1, segments);
        case Plane: return MakePlane(size1, size2, segments);
        default: return Mesh();
    }
}

long long MeshRecipe::TriangleCount() const {
    const long long s = segments;
    switch (kind) {
        case Sphere: {
            // The negated comparison also turns away a NaN size.
            if (!(size1 > 0.0f) || s < 3) return 0;
            // The top and bottom rows of quads lose their degenerate halves.
            const long long rings = std::max<long long>(2, s / 2);
            // With 8 segments there are 4 rings, so 2 * 4 * 8 - 2 * 8 = 48 triangles.
            return 2 * rings * s - 2 * s;
        }
        case Plane: return size1 > 0.0f && size2 > 0.0f && s >= 1 ? 2 * s * s : 0;
        default: return 0;
    }
}

RenderNode::RenderNode(const MCHAR* name, std::shared_ptr<const Mesh> mesh, MeshRecipe recipe)
    : name_(name), mesh_(std::move(mesh)), recipe_(recipe) {
    keys_.push_back({0, NodeTransform{}});
}

void RenderNode::SetTransform(const NodeTransform& tm, TimeValue t) {
    // The constructor's identity key stands in until the first key is set, at any time.
    if (!placed_) {
        placed_ = true;
        keys_.assign(1, {t, tm});
        return;
    }
    auto it = std::lower_bound(keys_.begin(), keys_.end(), t,
                               [](const auto& k, TimeValue v) { return k.first < v; });
    if (it != keys_.end() && it->first == t)
        it->second = tm;
    else
        keys_.insert(it, {t, tm});
}

NodeTransform RenderNode::TransformAt(TimeValue t) const {
    if (t <= keys_.front().first) return keys_.front().second;
    if (t >= keys_.back().first) return keys_.back().second;
    auto hi = std::upper_bound(keys_.begin(), keys_.end(), t,
                               [](TimeValue v, const auto& k) { return v < k.first; });
    // Both end tests have returned by now, so lo and hi both exist and the span is above zero.
    // Keys at 0 and 100 with t = 25 give f = 0.25.
    auto lo = hi - 1;
    // Differences in 64 bits: keys may lie at both ends of the time range.
    const long long done = static_cast<long long>(t) - lo->first;
    const long long span = static_cast<long long>(hi->first) - lo->first;
    float f = static_cast<float>(done) / static_cast<float>(span);
    auto mix = [f](const Point3& a, const Point3& b) { return a + (b - a) * f; };
    return {mix(lo->second.position, hi->second.position),
            mix(lo->second.rotation, hi->second.rotation), mix(lo->second.scale, hi->second.scale)};
}

Matrix3 RenderNode::GetObjectTM(TimeValue t, Interval* valid) {
    if (valid) {
        // A single key holds for all time, so the interval is left alone; strictly between the
        // outer keys the result counts for one instant only.
        if (keys_.size() > 1) {
            Interval here;
            if (t <= keys_.front().first)
                here.Set(TIME_NegInfinity, keys_.front().first);
            else if (t >= keys_.back().first)
                here.Set(keys_.back().first, TIME_PosInfinity);
            else
                here.SetInstant(t);
            *valid &= here;
        }
    }
    return TransformAt(t).ToMatrix();
}

}  // namespace render
