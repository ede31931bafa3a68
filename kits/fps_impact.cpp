// The kit's impact-effect routine: the hit effect at the impact, then the enemy-hit call.

#include "platform/fpskit.h"

namespace fps {
namespace {

// Takes a hit effect away after its time (game seconds).
class HitEffectLifetime final : public Component {
 public:
  explicit HitEffectLifetime(float seconds) : seconds_(seconds) {}

 protected:
  void on_created() override {
    invoke([this] { destroy(object().ref()); }, seconds_);
  }

 private:
  float seconds_;
};

}  // namespace

void FpsKit::impact(const FpsImpact& impact, const std::map<std::string, Template>& surface_effects,
                    const Template& default_effect, float effect_seconds) {
  auto surface = surface_effects.find(impact.tag);
  const Template& effect = surface != surface_effects.end() ? surface->second : default_effect;
  if (effect) {
    Ref<SceneObject> shown = instantiate(effect, impact.point, Quat::look_rotation(impact.normal));
    if (shown) shown->add_component<HitEffectLifetime>(effect_seconds);
  }
  // The effect's own work may have taken the enemy already: the call is made only while
  // the object of the collider still stands.
  if (impact.tag != kEnemyTag || !impact.object) return;
  const FpsKitCalls& calls = FpsKit::calls;
  if (calls.enemy_hit) calls.enemy_hit(*impact.object);
}

}  // namespace fps
