#include "prepared_scene.h"

#include <algorithm>
#include <cmath>

namespace render {

namespace {

constexpr int kLeafSize = 4;

void Grow(Point3& lo, Point3& hi, const Point3& p) {
    for (int k = 0; k < 3; ++k) {
        lo[k] = std::fmin(lo[k], p[k]);
        hi[k] = std::fmax(hi[k], p[k]);
    }
}

// Slab test by compare and select: a NaN slab distance (0 * inf on a face) fails every
// comparison and so is dropped, as fmax and fmin drop it. Gives the entry distance, or
// false when the box lies outside (tMin, tMax].
[[gnu::always_inline]] inline bool HitsBox(const Point3& lo, const Point3& hi, const Point3& o,
                                           const Point3& inv, float tMin, float tMax,
                                           float& entry) {
    for (int k = 0; k < 3; ++k) {
        float t0 = (lo[k] - o[k]) * inv[k];
        float t1 = (hi[k] - o[k]) * inv[k];
        if (t0 > t1) std::swap(t0, t1);
        tMin = t0 > tMin ? t0 : tMin;
        tMax = t1 < tMax ? t1 : tMax;
    }
    entry = tMin;
    return !(tMin > tMax);
}

// Moller-Trumbore; both sides of the face count.
bool HitsTriangle(const Triangle& tri, const Point3& o, const Point3& d, float tMin, float tMax,
                  Hit& hit) {
    Point3 pv = CrossProd(d, tri.e2);
    float det = DotProd(tri.e1, pv);
    if (det == 0.0f || !std::isfinite(det)) return false;
    float inv = 1.0f / det;
    Point3 tv = o - tri.p0;
    float u = DotProd(tv, pv) * inv;
    if (u < 0.0f || u > 1.0f) return false;
    Point3 qv = CrossProd(tv, tri.e1);
    float v = DotProd(d, qv) * inv;
    if (v < 0.0f || u + v > 1.0f) return false;
    float t = DotProd(tri.e2, qv) * inv;
    if (!(t > tMin && t < tMax)) return false;
    hit.t = t;
    hit.b1 = u;
    hit.b2 = v;
    return true;
}

}  // namespace

void Bvh::Build(const std::vector<Triangle>& tris) {
    nodes_.clear();
    order_.resize(tris.size());
    std::vector<Point3> centroids(tris.size());
    for (size_t i = 0; i < tris.size(); ++i) {
        order_[i] = static_cast<int>(i);
        const Triangle& t = tris[i];
        centroids[i] = t.p0 + (t.e1 + t.e2) * (1.0f / 3.0f);
    }
    if (!tris.empty()) {
        nodes_.reserve(2 * tris.size());
        BuildRange(tris, centroids, 0, static_cast<int>(tris.size()));
    }
}

int Bvh::BuildRange(const std::vector<Triangle>& tris, std::vector<Point3>& centroids, int first,
                    int count) {
    int index = static_cast<int>(nodes_.size());
    nodes_.push_back({});
    Point3 lo = tris[order_[first]].p0, hi = lo;
    Point3 clo = centroids[order_[first]], chi = clo;
    for (int i = first; i < first + count; ++i) {
        const Triangle& t = tris[order_[i]];
        Grow(lo, hi, t.p0);
        Grow(lo, hi, t.p0 + t.e1);
        Grow(lo, hi, t.p0 + t.e2);
        Grow(clo, chi, centroids[order_[i]]);
    }
    nodes_[index].lo = lo;
    nodes_[index].hi = hi;
    Point3 ext = chi - clo;
    int axis = ext.x >= ext.y && ext.x >= ext.z ? 0 : (ext.y >= ext.z ? 1 : 2);
    if (count <= kLeafSize || ext[axis] <= 0.0f) {
        nodes_[index].first = first;
        nodes_[index].count = count;
        return index;
    }
    int half = count / 2;
    // Ties broken by index keep the build independent of the sort's internals.
    std::nth_element(order_.begin() + first, order_.begin() + first + half,
                     order_.begin() + first + count, [&](int a, int b) {
                         float ca = centroids[a][axis], cb = centroids[b][axis];
                         return ca < cb || (ca == cb && a < b);
                     });
    BuildRange(tris, centroids, first, half);  // the left child is always index + 1
    int right = BuildRange(tris, centroids, first + half, count - half);
    nodes_[index].first = right;
    nodes_[index].count = 0;
    return index;
}

bool Bvh::Intersect(const std::vector<Triangle>& tris, const Point3& o, const Point3& d, float tMin,
                    float tMax, int skip, Hit& hit) const {
    if (nodes_.empty()) return false;
    Point3 inv(1.0f / d.x, 1.0f / d.y, 1.0f / d.z);
    // The answer is the nearest hit and, among equally near ones, the one first in
    // order_: the same triangle whatever order the nodes are visited in.
    float bestT = tMax;
    int bestAt = -1;
    Hit best;
    const auto visitLeaf = [&](const Node& n) {
        for (int i = n.first; i < n.first + n.count; ++i) {
            int ti = order_[i];
            if (ti == skip) continue;
            Hit h;
            if (!HitsTriangle(tris[ti], o, d, tMin, tMax, h)) continue;
            if (h.t < bestT || (h.t == bestT && bestAt >= 0 && i < bestAt)) {
                best = h;
                best.triangle = ti;
                bestT = h.t;
                bestAt = i;
            }
        }
    };
    constexpr int kStackSize = 64;  // far beyond the depth of a median split
    // Two arrays rather than one of pairs: a pair written as two halves and read back
    // whole would stall on store forwarding.
    int stackAt[kStackSize];
    float stackEntry[kStackSize];
    int top = 0;
    const auto push = [&](int at, float entry) {
        stackAt[top] = at;
        stackEntry[top] = entry;
        ++top;
    };
    float rootEntry;
    if (!HitsBox(nodes_[0].lo, nodes_[0].hi, o, inv, tMin, tMax, rootEntry)) return false;
    push(0, rootEntry);
    while (top > 0) {
        --top;
        const int at = stackAt[top];
        // A box met before a nearer hit was found; an equally near hit may still win.
        if (stackEntry[top] > bestT) continue;
        const Node& n = nodes_[at];
        if (n.count > 0) {
            visitLeaf(n);
            continue;
        }
        const int left = at + 1, right = n.first;
        float eLeft, eRight;
        const bool hitLeft = HitsBox(nodes_[left].lo, nodes_[left].hi, o, inv, tMin, bestT, eLeft);
        const bool hitRight =
            HitsBox(nodes_[right].lo, nodes_[right].hi, o, inv, tMin, bestT, eRight);
        if (top + 2 > kStackSize) continue;
        // The nearer child is popped first, so its hits shrink bestT before the other's
        // box is looked at again.
        if (hitLeft && hitRight) {
            if (eRight < eLeft) {
                push(left, eLeft);
                push(right, eRight);
            } else {
                push(right, eRight);
                push(left, eLeft);
            }
        } else if (hitLeft) {
            push(left, eLeft);
        } else if (hitRight) {
            push(right, eRight);
        }
    }
    if (bestAt < 0) return false;
    hit = best;
    return true;
}

}  // namespace render
