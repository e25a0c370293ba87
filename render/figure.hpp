#pragma once
// Characters drawn as articulated figures of primitives, posed from the animation player's
// clips and blend and from the animator's running and aiming flags, as the pose table
// (render/poses.hpp) names them.
#include <glm/glm.hpp>
#include <vector>

#include "render/meshes.hpp"
#include "render/poses.hpp"

namespace platform {
class AnimationPlayer;
class Animator;
}  // namespace platform

namespace render {

// Joint angles in radians. Swings are forward-positive (a leg or arm raised toward the
// figure's facing); knees bend backward and elbows forward for positive values.
struct FigurePose {
    float lean = 0.0f;            // torso pitched forward at the hips
    float body_pitch = 0.0f;      // the whole figure turned forward about its pivot (rolls, falls)
    float pivot = 0.0f;           // height of that pivot, as a fraction of the figure's height
    float lift = 0.0f;            // the whole figure raised, as a fraction of its height
    float hip[2] = {0.0f, 0.0f};  // left, right
    float knee[2] = {0.0f, 0.0f};
    float shoulder[2] = {0.0f, 0.0f};
    float elbow[2] = {0.0f, 0.0f};
    float arm_out[2] = {0.0f, 0.0f};  // arms turned away from the body, sideways

    FigurePose& add_scaled(const FigurePose& other, float weight);
};

// The pose `pose` shows `seconds` into it.
FigurePose pose_at(Pose pose, float seconds);

// The pose a character shows: the animation player's blend of clips (each clip's pose from
// `poses`; a clip the table lacks stands idle) if it plays any, else running while the
// animator's running flag is set, else idle; the aiming flag raises the arms to aim.
// `seconds` is the game time, which paces the animator's running.
FigurePose character_pose(const platform::AnimationPlayer* player,
                          const platform::Animator* animator, float seconds,
                          const PoseTable& poses);

struct FigurePart {
    Primitive primitive;
    glm::mat4 transform;  // in the figure's space: feet at the origin, height 1, facing +z
    glm::vec3 color;
};

// The figure's body parts for a pose; `color` is the uniform, the rest is shaded from it.
void build_figure(const FigurePose& pose, glm::vec3 color, std::vector<FigurePart>& out);

// Who the figure is: each has its own headgear, face, weapon and build, so the families tell
// apart by silhouette as well as by colour.
enum class FigureStyle { soldier, infantry, runner, boss };

struct FigureLook {
    FigureStyle style = FigureStyle::soldier;
    glm::vec3 uniform{0.3f, 0.5f, 0.3f};
    glm::vec3 accent{0.8f, 0.7f, 0.2f};  // armband, visor, trim
    float flash = 0.0f;                  // 0..1: the figure lit white by a hit
};

// A styled figure: build_figure's body with headgear, a face, a weapon in the hands.
void build_styled_figure(const FigurePose& pose, const FigureLook& look,
                         std::vector<FigurePart>& out);

}  // namespace render
