#include "platform/physics/geometry.hpp"

#include <algorithm>
#include <cmath>

namespace platform::collision {
namespace {

constexpr int kMaxAdvanceSteps = 40;

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Squared distance from a point in the box's own frame to the box.
float box_distance2(Vec3 p, Vec3 half) {
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float d = p[i] - clampf(p[i], -half[i], half[i]);
        sum += d * d;
    }
    return sum;
}

Separation round_round(const Shape& a, const Shape& b) {
    const float a_lo = a.center.y - a.half_height, a_hi = a.center.y + a.half_height;
    const float b_lo = b.center.y - b.half_height, b_hi = b.center.y + b.half_height;
    float dy = 0.0f;
    if (a_lo > b_hi)
        dy = a_lo - b_hi;
    else if (b_lo > a_hi)
        dy = a_hi - b_lo;
    const Vec3 v(a.center.x - b.center.x, dy, a.center.z - b.center.z);
    const float len = std::sqrt(glm::dot(v, v));
    const float radii = a.radius + b.radius;
    if (len > 1e-6f) return {len - radii, v / len};
    // The segments meet: leave sideways, the shortest way out for two upright shapes.
    return {-radii, kWorldRight};
}

Separation round_box(const Shape& r, const Shape& b) {
    // The segment in the box's frame: p(t) = start + t * along, t in [0, 1].
    const Vec3 rel = r.center - b.center;
    const Vec3 c(glm::dot(rel, b.axis[0]), glm::dot(rel, b.axis[1]), glm::dot(rel, b.axis[2]));
    const Vec3 up(b.axis[0].y, b.axis[1].y, b.axis[2].y);
    const Vec3 start = c - up * r.half_height;
    const Vec3 along = up * (2.0f * r.half_height);

    // The squared distance is a convex piecewise quadratic in t; its pieces change where the
    // segment crosses a face plane. Minimise each piece exactly.
    float cuts[8];
    int n = 0;
    cuts[n++] = 0.0f;
    for (int i = 0; i < 3; ++i) {
        if (along[i] == 0.0f) continue;
        for (float bound : {-b.half[i], b.half[i]}) {
            const float t = (bound - start[i]) / along[i];
            if (t > 0.0f && t < 1.0f) cuts[n++] = t;
        }
    }
    cuts[n++] = 1.0f;
    std::sort(cuts, cuts + n);
    float best_t = 0.0f;
    float best = box_distance2(start, b.half);
    for (int k = 0; k + 1 < n; ++k) {
        const float t0 = cuts[k], t1 = cuts[k + 1];
        if (!(t1 > t0)) continue;
        const float mid = 0.5f * (t0 + t1);
        float qa = 0.0f, qb = 0.0f;
        for (int i = 0; i < 3; ++i) {
            const float v = start[i] + mid * along[i];
            float bound;
            if (v < -b.half[i])
                bound = -b.half[i];
            else if (v > b.half[i])
                bound = b.half[i];
            else
                continue;
            qa += along[i] * along[i];
            qb += 2.0f * along[i] * (start[i] - bound);
        }
        const float t = qa > 0.0f ? clampf(-qb / (2.0f * qa), t0, t1) : t0;
        const float f = box_distance2(start + along * t, b.half);
        if (f < best) {
            best = f;
            best_t = t;
        }
    }
    const Vec3 q = start + along * best_t;
    if (best > 1e-12f) {
        const float core = std::sqrt(best);
        Vec3 local;
        for (int i = 0; i < 3; ++i) local[i] = (q[i] - clampf(q[i], -b.half[i], b.half[i])) / core;
        const Vec3 normal = b.axis[0] * local.x + b.axis[1] * local.y + b.axis[2] * local.z;
        return {core - r.radius, normal};
    }
    // The segment enters the box: the shortest way out lies along one of the separating axes
    // of a segment and a box (the box's axes, and the segment's direction across each).
    // Ties go to the box's up axis first, so what stands in a floor is lifted out of it.
    Vec3 axes[6] = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
    int count = 3;
    for (const Vec3& e : {Vec3(0, 1, 0), Vec3(1, 0, 0), Vec3(0, 0, 1)}) {
        const Vec3 c = glm::cross(up, e);
        const float len2 = glm::dot(c, c);
        if (len2 > 1e-8f) axes[count++] = c / std::sqrt(len2);
    }
    float depth = 0.0f;
    Vec3 out(0.0f, 1.0f, 0.0f);
    for (int k = 0; k < count; ++k) {
        const Vec3& l = axes[k];
        const float reach =
            std::fabs(l.x) * b.half.x + std::fabs(l.y) * b.half.y + std::fabs(l.z) * b.half.z;
        const float p0 = glm::dot(start, l), p1 = glm::dot(start + along, l);
        const float out_plus = reach - std::min(p0, p1), out_minus = std::max(p0, p1) + reach;
        if (k == 0 || out_plus < depth) {
            depth = out_plus;
            out = l;
        }
        if (out_minus < depth) {
            depth = out_minus;
            out = -l;
        }
    }
    const Vec3 normal = b.axis[0] * out.x + b.axis[1] * out.y + b.axis[2] * out.z;
    return {-depth - r.radius, normal};
}

// Separating-axis test of two boxes, `a` moving by t * motion: the time span in [0, 1]
// during which they overlap. Exact for translating boxes.
Sweep box_box(const Shape& a, Vec3 motion, const Shape& b) {
    float enter = 0.0f, exit = 1.0f;
    Vec3 normal = kWorldUp;
    const Vec3 offset = a.center - b.center;
    auto test = [&](Vec3 axis) {
        const float len2 = glm::dot(axis, axis);
        if (len2 < 1e-8f) return true;  // parallel edges: the face axes decide
        axis /= std::sqrt(len2);
        float reach = kTouchTolerance;
        for (int i = 0; i < 3; ++i)
            reach += std::fabs(glm::dot(a.axis[i], axis)) * a.half[i] +
                     std::fabs(glm::dot(b.axis[i], axis)) * b.half[i];
        const float s = glm::dot(offset, axis);
        const float v = glm::dot(motion, axis);
        if (std::fabs(v) < 1e-12f) return std::fabs(s) <= reach;
        float t0 = (-reach - s) / v, t1 = (reach - s) / v;
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            normal = v < 0.0f ? axis : -axis;
        }
        exit = std::min(exit, t1);
        return enter <= exit;
    };
    for (int i = 0; i < 3; ++i)
        if (!test(a.axis[i]) || !test(b.axis[i])) return {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!test(glm::cross(a.axis[i], b.axis[j]))) return {};
    return {true, enter, normal};
}

}  // namespace

Shape Shape::inflated(float by) const {
    Shape s = *this;
    if (kind == Kind::round) s.radius += by;
    return s;
}

Separation separation(const Shape& a, const Shape& b) {
    if (a.kind == Shape::Kind::round)
        return b.kind == Shape::Kind::round ? round_round(a, b) : round_box(a, b);
    Separation s = round_box(b, a);  // box a against round b
    s.normal = -s.normal;
    return s;
}

bool boxes_overlap(const Shape& a, const Shape& b) { return box_box(a, Vec3(0.0f), b).hit; }

bool touching(const Shape& a, const Shape& b) {
    if (a.kind == Shape::Kind::box && b.kind == Shape::Kind::box) return boxes_overlap(a, b);
    return separation(a, b).distance <= kTouchTolerance;
}

Sweep sweep(const Shape& a, Vec3 motion, const Shape& b) {
    if (a.kind == Shape::Kind::box && b.kind == Shape::Kind::box) return box_box(a, motion, b);
    // Conservative advancement: the distance of two convex shapes along a straight motion is
    // a convex function of t, so stepping to where its tangent reaches zero never overshoots.
    float t = 0.0f;
    Separation s = separation(a, b);
    for (int step = 0; step < kMaxAdvanceSteps; ++step) {
        if (s.distance <= kTouchTolerance) return {true, t, s.normal};
        const float closing = -glm::dot(motion, s.normal);
        if (!(closing > 1e-9f)) return {};
        t += s.distance / closing;
        if (t > 1.0f) return {};
        s = separation(a.moved(motion * t), b);
    }
    return {true, t, s.normal};
}

}  // namespace platform::collision
