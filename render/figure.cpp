/*
 * Poses a character and turns it into a list of coloured primitives. character_pose blends the
 * pose functions by the weights the animation player reports, or falls back to running or idle,
 * and lays the aiming arms on top. The pose then goes to build_figure or build_styled_figure; both
 * let build_body chain the joint frames outward from the pelvis, then attach head parts, and in
 * the styled case a weapon, to the frames it returns. No state is kept between calls: a pose
 * follows from times, weights and flags, and parts are appended to the caller's vector.
 */
#include "render/figure.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/anim/animation.hpp"

namespace render {
namespace {

constexpr float kPi = 3.14159265358979f;

// Breathing is a sine with a period of 2 pi / 2.2, about 2.9 seconds. It moves the lean between
// 0.025 and 0.055 and both shoulders by the same amount, so the two arms rise and fall together
// around the weapon.
FigurePose idle_pose(float t) {
    FigurePose p;
    const float breath = std::sin(t * 2.2f);
    p.lean = 0.04f + 0.015f * breath;
    p.hip[0] = 0.12f;
    p.hip[1] = -0.08f;
    p.knee[0] = 0.12f;
    p.knee[1] = 0.06f;
    // Both hands on the weapon, held in front at the hip.
    p.shoulder[0] = 0.9f + 0.02f * breath;
    p.shoulder[1] = 1.15f + 0.02f * breath;
    p.elbow[0] = 0.9f;
    p.elbow[1] = 0.45f;
    p.arm_out[0] = -0.25f;
    p.arm_out[1] = 0.1f;
    return p;
}

FigurePose run_pose(float t) {
    FigurePose p;
    // One full stride, both legs, takes 0.66 seconds.
    const float phase = 2.0f * kPi * t / 0.66f;
    const float s = std::sin(phase);
    p.lean = 0.22f;
    // The absolute cosine peaks twice per stride, when the legs pass each other, and is zero when
    // they are spread widest.
    p.lift = 0.025f * std::fabs(std::cos(phase));
    p.hip[0] = 0.65f * s;
    p.hip[1] = -0.65f * s;
    // The two knees use opposite signs of the same shifted cosine, so only one at a time bends
    // beyond the resting 0.25, up to 1.0.
    p.knee[0] = 0.25f + 0.75f * std::max(0.0f, -std::cos(phase + 0.6f));
    p.knee[1] = 0.25f + 0.75f * std::max(0.0f, std::cos(phase + 0.6f));
    p.shoulder[0] = 1.0f + 0.12f * s;
    p.shoulder[1] = 1.2f + 0.12f * s;
    p.elbow[0] = 0.9f;
    p.elbow[1] = 0.5f;
    p.arm_out[0] = -0.25f;
    p.arm_out[1] = 0.1f;
    return p;
}

// Runs once over 0.9 seconds; the clamp holds the last pose afterwards. At t = 0.45, f is 0.5 and
// tuck is 1: the body is upside down (pitch pi) with hips at 1.6 and knees at 2.2. At the end the
// pitch is a full turn, which looks the same as standing upright.
FigurePose roll_pose(float t) {
    FigurePose p;
    const float f = std::clamp(t / 0.9f, 0.0f, 1.0f);
    const float tuck = std::sin(kPi * f);  // tucked in mid-roll, straight at both ends
    p.body_pitch = 2.0f * kPi * f;
    p.pivot = 0.4f;
    p.lift = 0.12f * tuck;
    p.lean = 0.6f * tuck;
    for (int i = 0; i < 2; ++i) {
        p.hip[i] = 1.6f * tuck;
        p.knee[i] = 2.2f * tuck;
        p.shoulder[i] = 0.8f + 0.4f * tuck;
        p.elbow[i] = 1.3f * tuck + 0.4f;
    }
    return p;
}

FigurePose death_pose(float t) {
    FigurePose p;
    const float f = std::clamp(t / 0.75f, 0.0f, 1.0f);
    // Smoothstep: the fall starts and ends gently. At t = 0.375, f and fall are both 0.5 and the
    // body is pitched back by pi / 4.
    const float fall = f * f * (3.0f - 2.0f * f);
    p.body_pitch = -0.5f * kPi * fall;  // backward, onto the ground
    // A pivot close to the feet makes the body topple over instead of spinning about its middle.
    // Once flat, its axis lies at pivot plus lift, 0.08 above the ground.
    p.pivot = 0.06f;
    p.lift = 0.02f * fall;
    p.lean = -0.2f * fall;
    p.hip[0] = 0.35f * fall;
    p.hip[1] = 0.1f * fall;
    p.knee[0] = 0.5f * fall;
    p.knee[1] = 0.2f * fall;
    p.shoulder[0] = 0.9f + 1.6f * fall;
    p.shoulder[1] = 1.1f + 1.2f * fall;
    p.elbow[0] = 0.9f * (1.0f - fall) + 0.3f;
    p.elbow[1] = 0.4f;
    p.arm_out[0] = -0.25f - 0.5f * fall;
    p.arm_out[1] = 0.1f + 0.6f * fall;
    return p;
}

// Overwrites the arm angles outright and leaves legs, lean and body pitch as they were, so the
// figure can aim while it runs.
void aim(FigurePose& p) {
    p.shoulder[0] = 1.45f;
    p.shoulder[1] = 1.55f;
    p.elbow[0] = 0.35f;
    p.elbow[1] = 0.05f;
    p.arm_out[0] = -0.3f;
    p.arm_out[1] = 0.05f;
}

// A positive angle carries +y toward +z, the facing, and so swings a limb hanging along -y
// backward. That is why build_body negates the hip, shoulder and elbow angles but not the knee or
// the lean.
glm::mat4 rotate_x(float angle) { return glm::rotate(glm::mat4(1.0f), angle, glm::vec3(1, 0, 0)); }
glm::mat4 rotate_z(float angle) { return glm::rotate(glm::mat4(1.0f), angle, glm::vec3(0, 0, 1)); }
glm::mat4 translate(glm::vec3 v) { return glm::translate(glm::mat4(1.0f), v); }
glm::mat4 scale(glm::vec3 v) { return glm::scale(glm::mat4(1.0f), v); }

// A limb segment hanging from `joint` along its local -y.
void add_segment(std::vector<FigurePart>& out, const glm::mat4& joint, float length,
                 float thickness, glm::vec3 color) {
    // Moving down by half the length puts the cylinder's upper end on the joint. The scale stands
    // rightmost, so it acts first and does not stretch that offset.
    out.push_back(
        {Primitive::cylinder,
         joint * translate({0, -length * 0.5f, 0}) * scale({thickness, length, thickness}), color});
    // A ball as thick as the limb fills the gap that opens at the joint when it bends.
    out.push_back({Primitive::sphere, joint * scale(glm::vec3(thickness)), color});
}

}  // namespace

// Adds to what is already there and does not normalise, so blending must start from a default,
// all-zero pose. A field added to FigurePose has to be added here too, or blended poses lose it.
FigurePose& FigurePose::add_scaled(const FigurePose& o, float w) {
    lean += o.lean * w;
    body_pitch += o.body_pitch * w;
    pivot += o.pivot * w;
    lift += o.lift * w;
    for (int i = 0; i < 2; ++i) {
        hip[i] += o.hip[i] * w;
        knee[i] += o.knee[i] * w;
        shoulder[i] += o.shoulder[i] * w;
        elbow[i] += o.elbow[i] * w;
        arm_out[i] += o.arm_out[i] * w;
    }
    return *this;
}

FigurePose pose_at(Pose pose, float seconds) {
    switch (pose) {
        case Pose::run:
            return run_pose(seconds);
        case Pose::roll:
            return roll_pose(seconds);
        case Pose::death:
            return death_pose(seconds);
        // Idle leaves the switch for the final return, which also covers a value outside the enum.
        case Pose::idle:
            break;
    }
    return idle_pose(seconds);
}

// Either pointer may be null. The animator's running flag counts only when no clip has a positive
// weight.
FigurePose character_pose(const platform::AnimationPlayer* player,
                          const platform::Animator* animator, float seconds,
                          const PoseTable& poses) {
    FigurePose pose;
    float total = 0.0f;
    if (player)
        for (const auto& w : player->weights()) {
            if (w.weight <= 0.0f) continue;
            // Sampled at the time the player reports for the clip, not at `seconds`: roll and
            // death run once from zero and then hold their last pose.
            pose.add_scaled(pose_at(poses.pose_of(w.clip).value_or(Pose::idle), w.time), w.weight);
            total += w.weight;
        }
    if (total <= 0.0f) {
        const bool running = animator && animator->get_bool(poses.running());
        pose = running ? run_pose(seconds) : idle_pose(seconds);
    } else if (std::fabs(total - 1.0f) > 1e-4f) {
        // Weights that do not sum to 1 would shrink or exaggerate the angles. With 0.6 and 0.2 the
        // total is 0.8 and the sum is scaled by 1.25. A fresh zero pose is needed because adding
        // the scaled pose onto itself would give 2.25 times the sum.
        FigurePose scaled;
        pose = scaled.add_scaled(pose, 1.0f / total);
    }
    // Comes after the blend and its rescaling, so the aiming arms replace those of whatever clip
    // is playing, at full strength.
    if (animator && animator->get_bool(poses.aiming())) aim(pose);
    return pose;
}

namespace {

// Frames for attaching further parts. They hold no scale, so offsets and sizes given in them are
// in figure units whatever the bulk. The chest frame has its origin at the hips, not in the middle
// of the torso.
struct Joints {
    glm::mat4 chest, neck, hand[2];  // the hands' frames point along the forearms (-y)
};

// Both builders fill this by position, so the order of the fields matters.
struct BodyColors {
    glm::vec3 uniform, trousers, gear, boots, skin;
};

// Legs, torso, webbing, neck and arms; `bulk` widens the torso and limbs.
Joints build_body(const FigurePose& p, const BodyColors& c, float bulk,
                  std::vector<FigurePart>& out) {
    Joints j;
    // Read right to left: the pivot is brought to the origin, the body turned, then the pivot put
    // back with the lift added. With no pitch the two pivot moves cancel and only the lift
    // remains.
    const glm::mat4 root =
        translate({0, p.lift + p.pivot, 0}) * rotate_x(p.body_pitch) * translate({0, -p.pivot, 0});
    const float hip_y = 0.5f;
    const glm::mat4 pelvis = root * translate({0, hip_y, 0});
    out.push_back(
        {Primitive::box, pelvis * scale({0.26f * bulk, 0.09f, 0.15f * bulk}), c.trousers});

    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? -0.075f * bulk : 0.075f * bulk;
        // Legs hang from the pelvis, not the chest, so leaning the torso does not move them. Bulk
        // widens the stance but leaves lengths alone, which keeps joint heights equal across
        // styles.
        const glm::mat4 hip = pelvis * translate({x, -0.02f, 0}) * rotate_x(-p.hip[side]);
        add_segment(out, hip, 0.24f, 0.1f * bulk, c.trousers);
        const glm::mat4 knee = hip * translate({0, -0.24f, 0}) * rotate_x(p.knee[side]);
        add_segment(out, knee, 0.22f, 0.085f * bulk, c.trousers);
        // On a straight leg the boot's centre ends at 0.5 - 0.02 - 0.24 - 0.235 = 0.005, about
        // ground level. The shift along z points the toes forward.
        out.push_back({Primitive::box,
                       knee * translate({0, -0.235f, 0.03f}) * scale({0.09f * bulk, 0.05f, 0.16f}),
                       c.boots});
    }

    j.chest = pelvis * rotate_x(p.lean);
    out.push_back({Primitive::box,
                   j.chest * translate({0, 0.17f, 0}) * scale({0.3f * bulk, 0.28f, 0.17f * bulk}),
                   c.uniform});
    // Webbing across the chest, so the facing reads at a glance.
    out.push_back(
        {Primitive::box,
         j.chest * translate({0, 0.2f, 0.07f * bulk}) * scale({0.24f * bulk, 0.08f, 0.05f}),
         c.gear});
    j.neck = j.chest * translate({0, 0.33f, 0});

    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? -0.19f * bulk : 0.19f * bulk;
        // Turning about +z carries a hanging arm toward +x. The arm at negative x therefore needs
        // the opposite sign for a positive arm_out to mean outward on both sides.
        const float out_angle = side == 0 ? -p.arm_out[side] : p.arm_out[side];
        // The forward swing acts first and the sideways turn second, so the closer an arm is to
        // pointing straight ahead, the less arm_out shifts it.
        const glm::mat4 shoulder =
            j.chest * translate({x, 0.28f, 0}) * rotate_z(out_angle) * rotate_x(-p.shoulder[side]);
        add_segment(out, shoulder, 0.16f, 0.075f * bulk, c.uniform);
        const glm::mat4 elbow = shoulder * translate({0, -0.16f, 0}) * rotate_x(-p.elbow[side]);
        add_segment(out, elbow, 0.15f, 0.065f * bulk, c.uniform);
        j.hand[side] = elbow * translate({0, -0.16f, 0});
        out.push_back({Primitive::sphere, j.hand[side] * scale(glm::vec3(0.07f)), c.skin});
    }
    return j;
}

}  // namespace

void build_figure(const FigurePose& p, glm::vec3 color, std::vector<FigurePart>& out) {
    const BodyColors c{
        color, color * 0.72f, color * 0.55f, {0.12f, 0.1f, 0.08f}, {0.86f, 0.66f, 0.5f}};
    const Joints j = build_body(p, c, 1.0f, out);
    out.push_back({Primitive::sphere,
                   j.neck * translate({0, 0.06f, 0.01f}) * scale(glm::vec3(0.15f)), c.skin});
    out.push_back({Primitive::sphere,
                   j.neck * translate({0, 0.1f, -0.005f}) * scale({0.175f, 0.11f, 0.185f}),
                   c.gear});
}

void build_styled_figure(const FigurePose& p, const FigureLook& look,
                         std::vector<FigurePart>& out) {
    // The vector may already hold other figures; the flash at the end must start from this one's
    // first part.
    const std::size_t first = out.size();
    const glm::vec3 u = look.uniform;
    const glm::vec3 dark{0.08f, 0.08f, 0.09f};
    const glm::vec3 metal{0.2f, 0.21f, 0.23f};
    // The soldier keeps this palette and normal bulk; the other styles override parts of it, and
    // must do so before build_body uses them.
    BodyColors c{u, u * 0.7f, u * 0.5f, {0.12f, 0.1f, 0.08f}, {0.86f, 0.66f, 0.5f}};
    float bulk = 1.0f;
    if (look.style == FigureStyle::runner) {
        c.trousers = u * 0.55f;
        c.gear = look.accent;
        bulk = 0.88f;
    } else if (look.style == FigureStyle::boss) {
        c.trousers = u * 0.6f;
        c.gear = look.accent;
        c.boots = dark;
        bulk = 1.25f;
    } else if (look.style == FigureStyle::infantry) {
        c.gear = u * 0.45f;
    }
    const Joints j = build_body(p, c, bulk, out);
    const glm::mat4 head = j.neck * translate({0, 0.07f, 0.01f});
    // The face looks along +z: two dark eyes under the headgear.
    out.push_back({Primitive::sphere, head * scale(glm::vec3(0.15f)), c.skin});
    for (float x : {-0.032f, 0.032f})
        out.push_back({Primitive::sphere,
                       head * translate({x, 0.01f, 0.066f}) * scale(glm::vec3(0.026f)), dark});
    // Neither this switch nor the weapon's has a default: a new style gets a body and face, but
    // headgear and weapon only once it has a case in both.
    switch (look.style) {
        case FigureStyle::soldier:
            // A round helmet with a brim, a strap of the webbing's colour.
            out.push_back({Primitive::sphere,
                           head * translate({0, 0.045f, -0.005f}) * scale({0.19f, 0.13f, 0.2f}),
                           u * 0.62f});
            out.push_back({Primitive::cylinder,
                           head * translate({0, 0.03f, 0}) * scale({0.215f, 0.018f, 0.225f}),
                           u * 0.5f});
            break;
        case FigureStyle::infantry:
            // A flared helmet and a gas mask with a glowing eye slit.
            out.push_back({Primitive::sphere,
                           head * translate({0, 0.05f, -0.01f}) * scale({0.18f, 0.14f, 0.19f}),
                           u * 0.55f});
            out.push_back({Primitive::cone,
                           head * translate({0, 0.02f, -0.01f}) * scale({0.26f, 0.06f, 0.27f}),
                           u * 0.5f});
            out.push_back({Primitive::box,
                           head * translate({0, 0.005f, 0.07f}) * scale({0.12f, 0.03f, 0.03f}),
                           look.accent});
            // The quarter turn lays the cylinder's axis along the facing, so its 0.06 height
            // becomes how far the filter sticks out.
            out.push_back({Primitive::cylinder,
                           head * translate({0, -0.04f, 0.08f}) * rotate_x(1.5708f) *
                               scale({0.05f, 0.06f, 0.05f}),
                           dark});
            break;
        case FigureStyle::runner:
            // A cap turned back and a bandana over the mouth.
            out.push_back({Primitive::sphere,
                           head * translate({0, 0.045f, 0}) * scale({0.16f, 0.09f, 0.17f}),
                           look.accent});
            out.push_back({Primitive::box,
                           head * translate({0, 0.02f, -0.1f}) * scale({0.1f, 0.015f, 0.08f}),
                           look.accent * 0.8f});
            out.push_back({Primitive::box,
                           head * translate({0, -0.035f, 0.055f}) * scale({0.14f, 0.05f, 0.05f}),
                           look.accent * 0.8f});
            break;
        case FigureStyle::boss:
            // A heavy helmet with a crest and a glowing visor; armoured shoulders.
            out.push_back({Primitive::box,
                           head * translate({0, 0.04f, -0.005f}) * scale({0.2f, 0.17f, 0.2f}),
                           metal});
            out.push_back({Primitive::box,
                           head * translate({0, 0.13f, -0.01f}) * scale({0.04f, 0.06f, 0.2f}),
                           look.accent});
            out.push_back({Primitive::box,
                           head * translate({0, 0.02f, 0.1f}) * scale({0.16f, 0.035f, 0.02f}),
                           glm::vec3(1.0f, 0.25f, 0.15f)});
            // Attached to the chest at shoulder height, so the plates follow the lean but not the
            // swing of the arms. Their spacing grows with bulk, to 0.25 on each side.
            for (float x : {-0.2f, 0.2f})
                out.push_back(
                    {Primitive::sphere,
                     j.chest * translate({x * bulk, 0.28f, 0}) * scale({0.16f, 0.12f, 0.16f}),
                     metal});
            break;
    }
    // The weapon in the right hand, along the forearm and past the hand, the left hand on it.
    const glm::mat4& hand = j.hand[1];
    // In the hand's frame -y runs on past the hand and +y back toward the elbow. Nothing here ties
    // the left hand to the weapon: it meets it only through the arm angles in the poses, so
    // changing those can pull it away.
    switch (look.style) {
        case FigureStyle::soldier:
        case FigureStyle::infantry:
            out.push_back({Primitive::box,
                           hand * translate({0, -0.12f, 0.0f}) * scale({0.045f, 0.5f, 0.07f}),
                           dark});
            out.push_back(
                {Primitive::box,
                 hand * translate({0, 0.08f, -0.02f}) * scale({0.04f, 0.16f, 0.09f}),
                 look.style == FigureStyle::soldier ? glm::vec3(0.35f, 0.22f, 0.12f) : metal});
            break;
        case FigureStyle::runner:
            out.push_back({Primitive::box,
                           hand * translate({0, -0.07f, 0.0f}) * scale({0.05f, 0.26f, 0.08f}),
                           dark});
            out.push_back({Primitive::box,
                           hand * translate({0, -0.03f, 0.06f}) * scale({0.03f, 0.05f, 0.08f}),
                           metal});
            break;
        case FigureStyle::boss:
            out.push_back({Primitive::cylinder,
                           hand * translate({0, -0.16f, 0.0f}) * scale({0.11f, 0.55f, 0.11f}),
                           metal});
            // The barrel is centred 0.16 past the hand and 0.55 long, so it ends at 0.435; this
            // band at 0.44 caps its far end.
            out.push_back({Primitive::cylinder,
                           hand * translate({0, -0.44f, 0.0f}) * scale({0.07f, 0.08f, 0.07f}),
                           look.accent});
            break;
    }
    // Runs last so that headgear and weapon light up with the body. A flash of 0.5 takes a channel
    // of 0.2 to 0.6; values above 1 count as 1, since mixing further would overshoot white.
    if (look.flash > 0.0f)
        for (std::size_t i = first; i < out.size(); ++i)
            out[i].color = glm::mix(out[i].color, glm::vec3(1.0f), std::min(look.flash, 1.0f));
}

}  // namespace render
