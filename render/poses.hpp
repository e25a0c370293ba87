#pragma once
// Which pose a figure shows for each animation clip, and which animator flags make it run and
// aim: the figures' data, read from assets/settings/poses.json,
//   {"clips": {"infantry_combat_idle": "idle", "infantry_combat_run": "run", ...},
//    "running": "corre", "aiming": "dispara"}
// so the renderer spells no clip or parameter name of the game's.
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class Engine;
}

namespace render {

// The poses the figures know (render/figure.cpp draws them).
enum class Pose { idle, run, roll, death };

// The pose named `name` ("idle", "run", "roll", "death"), if it is one.
std::optional<Pose> pose_from_name(std::string_view name);

class PoseTable {
  public:
    // Throws SceneError naming `source` and the entry when the table is malformed or names a
    // pose the figures do not know.
    static PoseTable parse(const nlohmann::json& table, const std::string& source);
    // Reads the file; a folder without it gets an empty table that names it (see check_scene).
    static PoseTable load(const std::filesystem::path& file);

    // The pose of `clip`, or none for a clip the table lacks.
    std::optional<Pose> pose_of(std::string_view clip) const;
    // The animator flags for running and aiming.
    const std::string& running() const { return running_; }
    const std::string& aiming() const { return aiming_; }
    const std::string& source() const { return source_; }

    // Throws SceneError naming this table's file, the scene or template file, the object and
    // the clip when an animation player there (in the open scene, or in a template it can
    // spawn) can play a clip the table lacks, or when the scene has an animator and the table
    // names no running or aiming flag.
    void check_scene(const platform::Engine& engine) const;

  private:
    std::map<std::string, Pose, std::less<>> clips_;
    std::string running_, aiming_;
    std::string source_;
    bool present_ = false;
};

}  // namespace render
