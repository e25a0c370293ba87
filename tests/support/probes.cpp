/*
 * Holds the process-wide list of probe calls and registers the probe components by name.
 */
#include "tests/support/probes.hpp"

namespace testing_support {

std::vector<std::string>& probe_calls() {
    static std::vector<std::string> calls;
    return calls;
}

void LifecycleProbe::on_update() {
    record("update");
    // The flag limits each probe to one spawn, however many updates follow.
    if (spawn && !spawned_) {
        spawned_ = true;
        engine().spawn(*spawn, object().world_position() + platform::Vec3(1, 0, 0));
    }
    // Removal comes last, after the spawn has read this object's position.
    if (remove_self_on_update) engine().remove(object());
}

void register_probes(platform::ComponentRegistry& registry) {
    registry.add<LifecycleProbe>("LifecycleProbe");
    registry.add<FollowProbe>("FollowProbe");
    registry.add<FieldProbe>("FieldProbe");
}

}  // namespace testing_support
