#include "runtime/physics_world.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/log.h"
#include "runtime/physics_box2d.h"
#include "runtime/physics_bullet.h"
#include "runtime/runtime.h"
#include "runtime/ui_system.h"
#include "runtime/world.h"

namespace fps {
namespace {

constexpr float kSkin = 0.01f;         // world units a body keeps from what it slides along
constexpr int kSlidePasses = 4;        // sweeps per move: enough for a corner and a floor
constexpr float kGroundProbe = 0.05f;  // world units looked below a body for ground

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool is_2d_kind(ColliderShape::Kind kind) {
  return kind == ColliderShape::Kind::Box2D || kind == ColliderShape::Kind::Circle2D;
}

// Whether one object is the other or lies under it.
bool related(const SceneObject& a, const SceneObject& b) {
  for (const SceneObject* p = &a; p != nullptr; p = World::parent_of(*p)) {
    if (p == &b) return true;
  }
  for (const SceneObject* p = World::parent_of(b); p != nullptr; p = World::parent_of(*p)) {
    if (p == &a) return true;
  }
  return false;
}

}  // namespace

struct PhysicsWorld::Impl {
  struct Entry {
    bool used = false;
    bool fresh = true;  // joined since the last sync: its fields may have been set after it joined
    Ref<Collider> collider;
    Collider* live = nullptr;  // the same, while the entry is used (it leaves when it stops being live)
    Ref<SceneObject> object;
    std::uint64_t serial = 0;  // order of joining: contacts are reported in this order
    bool is_2d = false;
    bool is_static = false;
    bool is_trigger = false;
    int backend = -1;
    ColliderShape shape;  // scaled
    Vec3 position;        // world centre of the shape
    Quat rotation;
    // What it was last read from: its own shape and centre, and the local values of its
    // object and every parent, so that it is read again only when one of them changed (or
    // it joined another parent). Most colliders of a level never move.
    struct Link {
      const SceneObject* object = nullptr;
      Vec3 position;
      Quat rotation;
      Vec3 scale;
    };
    ColliderShape local_shape;
    Vec3 center;
    std::vector<Link> placed;
    bool refused_move_logged = false;  // a body's move that is not finite is logged once
  };

  World& world;
  UiSystem& ui;
  BulletCollisionWorld bullet;
  Box2dShapes box2d;
  std::vector<Entry> entries;  // by slot
  std::vector<int> free_slots;
  std::uint64_t next_serial = 1;
  std::vector<Ref<Camera>> cameras;                               // live ones, in the order they became live
  std::vector<std::pair<std::uint64_t, std::uint64_t>> touching;  // pairs of serials, sorted
  std::vector<std::pair<int, int>> pairs_scratch;
  // Scratch of find_contacts, kept so that a frame allocates nothing.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> touching_now;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> began;
  std::vector<std::pair<std::uint64_t, int>> serial_slots;  // used entries by serial

  Impl(World& w, UiSystem& u) : world(w), ui(u) {}

  Entry* entry(int slot) {
    if (slot < 0 || static_cast<std::size_t>(slot) >= entries.size()) return nullptr;
    Entry& e = entries[static_cast<std::size_t>(slot)];
    return e.used ? &e : nullptr;
  }

  static Placement2D placement_2d(const Entry& e) {
    Vec3 right = e.rotation * Vec3::right();
    return {{e.position.x, e.position.y}, std::atan2(right.y, right.x), e.shape};
  }

  void add_to_backend(Entry& e, int slot) {
    if (e.is_2d) {
      e.backend = box2d.add(slot, placement_2d(e));
    } else {
      e.backend = bullet.add(slot, {e.position, e.rotation, e.shape}, e.is_static, e.is_trigger);
    }
  }
  void remove_from_backend(Entry& e) {
    if (e.backend < 0) return;
    if (e.is_2d) {
      box2d.remove(e.backend);
    } else {
      bullet.remove(e.backend);
    }
    e.backend = -1;
  }

  // Reads where the collider stands now.
  static void read(const Collider& c, ColliderShape& shape, Vec3& position, Quat& rotation) {
    ColliderPose pose = pose_of(c);
    shape = pose.shape;
    position = pose.position;
    rotation = pose.rotation;
  }
  // Flags are read from the collider itself: a query between syncs sees them as set.
  static bool trigger(const Entry& e) { return e.live->is_trigger; }
  // The collider and its object of a used entry, or nullptr once either is gone. Looked at
  // through `live` once the Refs say they stand: no reference count is touched.
  static Collider* collider_of(const Entry& e) { return e.collider.weak().expired() ? nullptr : e.live; }
  static const SceneObject* object_of(const Entry& e) {
    Collider* c = collider_of(e);
    return c == nullptr || e.object.weak().expired() ? nullptr : &c->object();
  }

  static bool same(Quat a, Quat b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
  template <class T>
  static bool same_bits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
  }

  // Notes what an entry was read from (see Entry::placed).
  static void remember_placement(Entry& e, const Collider& c) {
    e.placed.clear();
    e.local_shape = c.shape();
    e.center = c.center;
    for (const SceneObject* o = &c.object(); o != nullptr; o = World::parent_of(*o)) {
      const Transform& t = o->transform;
      e.placed.push_back({o, t.local_position, t.local_rotation, t.local_scale});
    }
  }

  // Whether reading an entry again would find it as it was: the same flags, shape and
  // centre, the same chain of parents with the same local values. The chain is compared
  // from the collider's own object up, each object before it is looked into, so an old
  // parent that is gone by now is never touched.
  static bool unchanged(const Entry& e, const Collider& c) {
    if (c.is_static != e.is_static || c.is_trigger != e.is_trigger || e.placed.empty()) return false;
    if (!(c.center == e.center) || !(c.shape() == e.local_shape)) return false;
    const SceneObject* o = &c.object();
    for (const Entry::Link& link : e.placed) {
      if (o != link.object) return false;
      const Transform& t = o->transform;
      // Bit for bit: the same inputs give the same pose (a NaN stays what it was).
      if (!same_bits(t.local_position, link.position) || !same_bits(t.local_rotation, link.rotation) ||
          !same_bits(t.local_scale, link.scale)) {
        return false;
      }
      o = World::parent_of(*o);
    }
    return o == nullptr;
  }

  // Brings one entry up to date with its collider and object.
  void sync(int slot, Entry& e) {
    Collider* c = collider_of(e);
    if (c == nullptr) {  // gone without leaving: forget it
      remove_from_backend(e);
      e = Entry{};
      free_slots.push_back(slot);
      return;
    }
    e.fresh = false;
    if (unchanged(e, *c)) return;
    ColliderShape shape;
    Vec3 position;
    Quat rotation;
    read(*c, shape, position, rotation);
    bool kind_changed = is_2d_kind(shape.kind) != e.is_2d;
    // Bullet pairs objects for contacts by these flags: a change joins it again.
    bool flags_changed = c->is_static != e.is_static || (!e.is_2d && c->is_trigger != e.is_trigger);
    e.is_trigger = c->is_trigger;
    if (kind_changed || flags_changed) {
      remove_from_backend(e);
      e.is_2d = is_2d_kind(shape.kind);
      e.is_static = c->is_static;
      e.shape = shape;
      e.position = position;
      e.rotation = rotation;
      add_to_backend(e, slot);
      remember_placement(e, *c);
      return;
    }
    bool reshaped = !(shape == e.shape);
    bool moved = !(position == e.position) || !same(rotation, e.rotation);
    remember_placement(e, *c);
    if (!reshaped && !moved) return;
    e.shape = shape;
    e.position = position;
    e.rotation = rotation;
    if (e.is_2d) {
      box2d.place(e.backend, placement_2d(e));
    } else {
      if (reshaped) bullet.reshape(e.backend, shape);
      bullet.move(e.backend, position, rotation);
    }
  }

  void sync_all(bool include_static) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      Entry& e = entries[i];
      if (!e.used || (e.is_static && !include_static && !e.fresh)) continue;
      sync(static_cast<int>(i), e);
    }
  }

  // Whether a world point lies inside an entry's shape (3D).
  static bool contains(const Entry& e, Vec3 point) {
    constexpr float kTolerance = 1e-4f;
    Vec3 p = e.rotation.inverse() * (point - e.position);
    switch (e.shape.kind) {
      case ColliderShape::Kind::Sphere: return p.length() <= e.shape.radius + kTolerance;
      case ColliderShape::Kind::Capsule: {
        float half = std::max(e.shape.height / 2 - e.shape.radius, 0.0f);
        Vec3 axis{0, std::clamp(p.y, -half, half), 0};
        return distance(p, axis) <= e.shape.radius + kTolerance;
      }
      case ColliderShape::Kind::Box:
        return std::abs(p.x) <= e.shape.size.x / 2 + kTolerance && std::abs(p.y) <= e.shape.size.y / 2 + kTolerance &&
               std::abs(p.z) <= e.shape.size.z / 2 + kTolerance;
      default: return false;
    }
  }

  // Casts a 3D ray; `solid_only` skips triggers; colliders holding the origin are skipped,
  // and so are objects marked for destruction when `skip_dying`.
  std::optional<RayHit> cast(Vec3 origin, Vec3 direction, float max_distance, bool solid_only, bool skip_dying,
                             int* hit_slot = nullptr) {
    if (!std::isfinite(max_distance) && max_distance > 0) max_distance = kUnlimitedDistance;
    if (!(max_distance > 0)) return std::nullopt;  // also NaN
    max_distance = std::min(max_distance, kUnlimitedDistance);
    Vec3 unit = direction.normalized();
    if (unit == Vec3::zero()) return std::nullopt;
    sync_all(false);
    auto filter = [&](int slot) {
      const Entry* e = entry(slot);
      if (e == nullptr || (solid_only && trigger(*e))) return false;
      if (skip_dying) {
        const SceneObject* o = e->object.get();
        if (o == nullptr || o->destroy_pending()) return false;
      }
      return !contains(*e, origin);
    };
    auto hit = bullet.ray_test(origin, origin + unit * max_distance, filter);
    if (!hit) return std::nullopt;
    const Entry* e = entry(hit->slot);
    if (e == nullptr) return std::nullopt;
    if (hit_slot != nullptr) *hit_slot = hit->slot;
    return RayHit{e->object, e->collider, hit->point, hit->normal, hit->fraction * max_distance};
  }

  void find_contacts() {
    std::vector<std::pair<std::uint64_t, std::uint64_t>>& now = touching_now;
    now.clear();
    auto consider = [&](const std::vector<std::pair<int, int>>& pairs) {
      for (auto [sa, sb] : pairs) {
        const Entry* a = entry(sa);
        const Entry* b = entry(sb);
        if (a == nullptr || b == nullptr) continue;
        if (!a->is_trigger && !b->is_trigger) continue;
        if (a->is_static && b->is_static) continue;
        const SceneObject* oa = object_of(*a);
        const SceneObject* ob = object_of(*b);
        if (oa == nullptr || ob == nullptr || related(*oa, *ob)) continue;
        now.emplace_back(std::min(a->serial, b->serial), std::max(a->serial, b->serial));
      }
    };
    bullet.overlapping_pairs(pairs_scratch);
    consider(pairs_scratch);
    box2d.overlapping_pairs(pairs_scratch);
    consider(pairs_scratch);
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());

    // The pairs that began: both objects hear of each, the trigger first.
    began.clear();
    std::set_difference(now.begin(), now.end(), touching.begin(), touching.end(), std::back_inserter(began));
    std::swap(touching, now);
    if (began.empty()) return;
    // Serials to entries once for the frame, not by a search of every entry for each pair.
    serial_slots.clear();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].used) serial_slots.emplace_back(entries[i].serial, static_cast<int>(i));
    }
    std::sort(serial_slots.begin(), serial_slots.end());
    std::vector<std::pair<Ref<SceneObject>, Ref<SceneObject>>> deliveries;
    for (auto [first, second] : began) {
      const Entry* a = by_serial(first);
      const Entry* b = by_serial(second);
      if (a == nullptr || b == nullptr) continue;
      if (!a->is_trigger && b->is_trigger) std::swap(a, b);
      deliveries.emplace_back(a->object, b->object);
    }
    for (auto& [trigger, other] : deliveries) {
      world.deliver_trigger_enter(trigger, other);
      world.deliver_trigger_enter(other, trigger);
    }
  }

  // The entry of a serial, by serial_slots as find_contacts made it.
  const Entry* by_serial(std::uint64_t serial) const {
    auto it = std::lower_bound(serial_slots.begin(), serial_slots.end(), std::pair<std::uint64_t, int>{serial, -1});
    if (it == serial_slots.end() || it->first != serial) return nullptr;
    const Entry& e = entries[static_cast<std::size_t>(it->second)];
    return e.used && e.serial == serial ? &e : nullptr;
  }

  Ref<SceneObject> pick(ScreenPoint pixels) {
    Ref<Camera> camera = scene_camera();
    if (!camera) return {};
    Ray ray = camera->screen_point_to_ray(pixels);
    float reach = std::max(camera->far_clip - camera->near_clip, 0.0f);
    auto hit3 = cast(ray.origin, ray.direction, reach, false, true);
    // 2D colliders where the ray crosses z = 0.
    Ref<SceneObject> hit2;
    float distance2 = 0;
    if (std::abs(ray.direction.z) > 1e-6f) {
      float t = -ray.origin.z / ray.direction.z;
      if (t >= 0 && t <= reach) {
        Vec3 p = ray.origin + ray.direction * t;
        std::vector<int> slots;
        box2d.at_point({p.x, p.y}, slots);
        const Entry* best = nullptr;
        for (int slot : slots) {
          const Entry* e = entry(slot);
          if (e == nullptr) continue;
          const SceneObject* o = e->object.get();
          if (o == nullptr || o->destroy_pending()) continue;
          if (best == nullptr || e->serial > best->serial) best = e;  // the newest lies on top
        }
        if (best != nullptr) {
          hit2 = best->object;
          distance2 = t;
        }
      }
    }
    if (hit3 && (!hit2 || hit3->distance <= distance2)) return hit3->object;
    return hit2;
  }

  Ref<Camera> scene_camera() const {
    Ref<Camera> best;
    for (const auto& c : cameras) {
      Camera* camera = c.get();
      if (camera == nullptr) continue;
      if (!best || camera->depth >= best->depth) best = c;
    }
    return best;
  }
};

PhysicsWorld::PhysicsWorld(World& world, UiSystem& ui) : impl_(std::make_unique<Impl>(world, ui)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::add(Collider& collider) {
  if (collider.slot_ >= 0) return;
  int slot;
  if (!impl_->free_slots.empty()) {
    slot = impl_->free_slots.back();
    impl_->free_slots.pop_back();
  } else {
    slot = static_cast<int>(impl_->entries.size());
    impl_->entries.emplace_back();
  }
  Impl::Entry& e = impl_->entries[static_cast<std::size_t>(slot)];
  e = Impl::Entry{};
  e.used = true;
  e.collider = collider.self<Collider>();
  e.live = &collider;
  e.object = collider.object().ref();
  e.serial = impl_->next_serial++;
  e.is_trigger = collider.is_trigger;
  e.is_static = collider.is_static;
  Impl::read(collider, e.shape, e.position, e.rotation);
  e.is_2d = is_2d_kind(e.shape.kind);
  impl_->add_to_backend(e, slot);
  Impl::remember_placement(e, collider);
  collider.slot_ = slot;
}

void PhysicsWorld::remove(Collider& collider) {
  Impl::Entry* e = impl_->entry(collider.slot_);
  if (e != nullptr) {
    impl_->remove_from_backend(*e);
    *e = Impl::Entry{};
    impl_->free_slots.push_back(collider.slot_);
  }
  collider.slot_ = -1;
}

void PhysicsWorld::add(Camera& camera) { impl_->cameras.push_back(camera.self<Camera>()); }

void PhysicsWorld::remove(Camera& camera) {
  std::erase_if(impl_->cameras, [&](const Ref<Camera>& c) { return c.get() == &camera || !c; });
}

void PhysicsWorld::step(bool time_running) {
  impl_->sync_all(true);
  if (time_running) impl_->find_contacts();
  for (ScreenPoint tap : impl_->ui.taps_past_ui()) {
    // Each tap sees the world as the taps before it left it.
    impl_->world.deliver_tap(impl_->pick(tap));
  }
}

std::optional<RayHit> PhysicsWorld::ray_cast(Vec3 origin, Vec3 direction, float max_distance) {
  return impl_->cast(origin, direction, max_distance, true, false);
}

Ref<Camera> PhysicsWorld::scene_camera() const { return impl_->scene_camera(); }

Ref<SceneObject> PhysicsWorld::object_at(ScreenPoint pixels) { return impl_->pick(pixels); }

PhysicsWorld::MoveResult PhysicsWorld::move_body(Collider& body, Vec3 delta, bool pushes, float step_offset,
                                                 float slope_limit) {
  (void)step_offset;
  MoveResult result;
  Impl::Entry* self = impl_->entry(body.slot_);
  if (self == nullptr || self->is_2d) return result;  // not live: it does not move
  int slot = body.slot_;
  impl_->sync_all(false);  // the others as they stand now, and this body
  self = impl_->entry(slot);
  if (self == nullptr) return result;
  SceneObject& object = body.object();
  if (!finite(delta) || !std::isfinite(delta.length()) || !finite(self->position + delta)) {
    // A NaN or infinite move would leave the body there for good: it stands where it is.
    if (!self->refused_move_logged) {
      self->refused_move_logged = true;
      log("physics: " + object.name + " not moved: the move is not a finite distance");
    }
    return result;
  }
  Vec3 pivot_offset = object.transform.position() - self->position;  // from the shape's centre to the object
  float ground_y = std::cos(slope_limit * 3.14159265f / 180);
  auto solid = [&](int other) {
    const Impl::Entry* e = impl_->entry(other);
    if (e == nullptr || Impl::trigger(*e) || e->is_2d) return false;
    const SceneObject* o = e->object.get();
    return o != nullptr && !related(*o, object);
  };
  int backend = self->backend;
  Vec3 start = self->position;
  Vec3 position = start;
  auto place = [&](Vec3 p) {
    position = p;
    impl_->bullet.move(backend, p, self->rotation);
  };
  // Out of anything it stands inside first (a body placed in a wall).
  for (int pass = 0; pass < kSlidePasses; ++pass) {
    auto inside = impl_->bullet.penetrations(backend, solid);
    if (inside.empty()) break;
    Vec3 push;
    for (const auto& p : inside) push += p.push;
    place(position + push);
  }
  bool pushed = false;
  Vec3 remaining = delta;
  for (int pass = 0; pass < kSlidePasses; ++pass) {
    float length = remaining.length();
    if (length < 1e-6f) break;
    auto hit = impl_->bullet.sweep(backend, position + remaining, solid);
    if (!hit) {
      place(position + remaining);
      break;
    }
    Vec3 direction = remaining / length;
    float travel = std::max(0.0f, length * hit->fraction - kSkin);
    place(position + direction * travel);
    Vec3 leftover = direction * (length - travel);
    Vec3 normal = hit->normal;
    if (normal.y >= ground_y) {
      result.grounded = true;
    } else {
      result.hit_wall = true;
    }
    if (pushes && !pushed) {
      const Impl::Entry* e = impl_->entry(hit->slot);
      auto* box = e != nullptr ? dynamic_cast<PushableBody*>(e->collider.get()) : nullptr;
      Vec3 flat{normal.x, 0, normal.z};
      if (box != nullptr && flat.length() > 1e-4f) {
        Vec3 into = -flat.normalized();
        float amount = dot(leftover, into);
        if (amount > 0) {
          pushed = true;
          box->move(into * amount);
          self = impl_->entry(slot);
          if (self == nullptr) break;
          remaining = leftover;  // follow the box as far as it went
          continue;
        }
      }
    }
    remaining = leftover - normal * dot(leftover, normal);
  }
  if (self != nullptr) {
    // Ground under the body even when the move did not press on it.
    if (!result.grounded) {
      auto below = impl_->bullet.sweep(backend, position - Vec3{0, kGroundProbe + kSkin, 0}, solid);
      if (below && below->normal.y >= ground_y) result.grounded = true;
    }
    self->position = position;
    object.transform.set_position(position + pivot_offset);
    // Read from where it stands now: a body put back later in the frame is read again.
    Impl::remember_placement(*self, body);
  }
  result.moved = position - start;
  return result;
}

int PhysicsWorld::collider_count() const { return static_cast<int>(impl_->entries.size() - impl_->free_slots.size()); }

}  // namespace fps
