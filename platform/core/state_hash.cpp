/*
 * Folds the class-wide fields, then the engine's objects with their components, into one running
 * 64-bit value, and writes such values as hex. Everything passes through a single Hasher whose
 * result depends on order, so moving, adding or dropping any step of the walk changes the hashes.
 * Nothing is sorted here: entries and objects count in the order their owners list them.
 */
#include "platform/core/state_hash.hpp"

#include <cstring>

#include "platform/core/engine.hpp"

namespace platform {
namespace {

// FNV-1a: simple, fast enough for a few thousand objects, and the same everywhere.
class Hasher {
  public:
    void bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            value_ ^= p[i];
            // Unsigned overflow wraps modulo 2^64, which the hash relies on.
            value_ *= 0x100000001b3ull;
        }
    }
    void u64(std::uint64_t v) { bytes(&v, sizeof v); }
    void f32(float f) {
        if (f == 0.0f) f = 0.0f;  // -0 and +0 are the same state
        // NaN fails the comparison above and keeps its own bits, so differing NaNs hash apart.
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        bytes(&bits, sizeof bits);
    }
    void text(const std::string& s) {
        // The length goes first so that "ab", "c" and "a", "bc" hash apart.
        u64(s.size());
        bytes(s.data(), s.size());
    }
    void vec(Vec3 v) {
        f32(v.x);
        f32(v.y);
        f32(v.z);
    }
    std::uint64_t value() const { return value_; }

  private:
    std::uint64_t value_ = 0xcbf29ce484222325ull;
};

void hash_value(Hasher& h, const FieldValue& v) {
    // The index separates kinds with equal payloads: integer 0, false and a null object all add 0
    // below.
    h.u64(v.index());
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            // References hash by id or name, since addresses differ between runs. A new
            // alternative needs its own branch: without one it compiles, but only its index
            // counts.
            if constexpr (std::is_same_v<T, float>)
                h.f32(x);
            else if constexpr (std::is_same_v<T, std::int32_t>)
                h.u64(static_cast<std::uint64_t>(x));
            else if constexpr (std::is_same_v<T, bool>)
                h.u64(x ? 1 : 0);
            else if constexpr (std::is_same_v<T, std::string>)
                h.text(x);
            else if constexpr (std::is_same_v<T, Vec3>)
                h.vec(x);
            else if constexpr (std::is_same_v<T, Object*>)
                h.u64(x ? x->id() : 0);
            else if constexpr (std::is_same_v<T, Component*>)
                h.u64(x ? x->object().id() : 0);
            else if constexpr (std::is_same_v<T, const Template*>)
                h.text(x ? x->name() : std::string());
            else if constexpr (std::is_same_v<T, nlohmann::json>)
                h.text(x.dump());
        },
        v);
}

}  // namespace

std::uint64_t state_hash(const Engine& engine) {
    Hasher h;
    if (const ClassFieldRegistry* fields = engine.class_fields()) {
        for (const auto& e : fields->entries()) {
            h.text(e.name);
            std::visit(
                [&](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, float>)
                        h.f32(v);
                    else if constexpr (std::is_same_v<T, std::string>)
                        h.text(v);
                    else
                        h.u64(static_cast<std::uint64_t>(v));
                },
                ClassFieldRegistry::read(e));
        }
    }
    for (const Object* o : engine.objects()) {
        h.u64(o->id());
        h.text(o->name());
        h.u64(o->active_self() ? 1 : 0);
        h.vec(o->local_position());
        const Quat q = o->local_rotation();
        h.f32(q.w);
        h.f32(q.x);
        h.f32(q.y);
        h.f32(q.z);
        h.vec(o->local_scale());
        for (const auto& c : o->components()) {
            // Skipped before its name is hashed, so adding such a component leaves the hash
            // unchanged.
            if (c->type().visual_only) continue;
            h.text(c->type().name);
            for (const auto& f : c->type().fields)
                if (f.read) hash_value(h, f.read(*c));
        }
    }
    return h.value();
}

// Fills from the last digit backwards, four bits at a time: 0x2f writes f, then 2, then fourteen
// zeros.
std::string to_hex(std::uint64_t value) {
    static const char digits[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i) {
        out[static_cast<std::size_t>(i)] = digits[value & 0xf];
        value >>= 4;
    }
    return out;
}

}  // namespace platform
