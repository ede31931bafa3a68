// The 3D colliders in Bullet's collision world. Bullet's quaternions and ours share the
// component order and the rotation they stand for, so values pass straight across.

#include "runtime/physics_bullet.h"

#include <algorithm>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>

namespace fps {
namespace {

btVector3 to_bt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 from_bt(const btVector3& v) {
  return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
btTransform to_bt(Vec3 position, Quat rotation) {
  return btTransform(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w), to_bt(position));
}

// Collision filter groups: static colliders are never paired with each other.
constexpr int moving_group = 1;
constexpr int static_group = 2;

std::unique_ptr<btConvexShape> make_shape(const ColliderShape& shape) {
  constexpr float smallest = 1e-3f;  // world units: a shape never collapses to nothing
  switch (shape.kind) {
    case ColliderShape::Kind::Sphere:
      return std::make_unique<btSphereShape>(std::max(shape.radius, smallest));
    case ColliderShape::Kind::Capsule: {
      float radius = std::max(shape.radius, smallest);
      float straight = std::max(shape.height - 2 * radius, 0.0f);  // Bullet's height leaves out the caps
      return std::make_unique<btCapsuleShape>(radius, straight);
    }
    default: {
      btVector3 half(std::max(shape.size.x / 2, smallest), std::max(shape.size.y / 2, smallest),
                     std::max(shape.size.z / 2, smallest));
      auto box = std::make_unique<btBoxShape>(half);
      // Bullet keeps the margin inside the box: never more than a fraction of its thinnest side.
      box->setMargin(std::min<btScalar>(0.04f, half.minAxis() * 0.5f));
      return box;
    }
  }
}

struct Object {
  std::unique_ptr<btConvexShape> shape;
  std::unique_ptr<btCollisionObject> object;
  bool is_static = false;
};

// A ray that keeps the nearest hit the filter lets through.
struct FilteredRay : btCollisionWorld::ClosestRayResultCallback {
  FilteredRay(const btVector3& from, const btVector3& to, const BulletCollisionWorld::Filter& filter)
      : ClosestRayResultCallback(from, to), filter_(filter) {
    // The exact ray test for spheres and capsules (the default one stops short of their margin).
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    return filter_(object->getUserIndex());
  }
  const BulletCollisionWorld::Filter& filter_;
};

// A sweep that keeps the nearest hit the filter lets through, leaving out surfaces the
// shape moves away from (those it touches already at the start).
struct FilteredSweep : btCollisionWorld::ClosestConvexResultCallback {
  FilteredSweep(const btVector3& from, const btVector3& to, const btCollisionObject* self,
                const BulletCollisionWorld::Filter& filter)
      : ClosestConvexResultCallback(from, to), self_(self), motion_(to - from), filter_(filter) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ClosestConvexResultCallback::needsCollision(proxy)) return false;
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    return object != self_ && filter_(object->getUserIndex());
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normal_in_world) override {
    btVector3 normal = normal_in_world ? result.m_hitNormalLocal
                                       : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                             result.m_hitNormalLocal;
    if (normal.dot(motion_) >= 0) return 1;
    return ClosestConvexResultCallback::addSingleResult(result, normal_in_world);
  }
  const btCollisionObject* self_;
  btVector3 motion_;
  const BulletCollisionWorld::Filter& filter_;
};

struct Overlaps : btCollisionWorld::ContactResultCallback {
  Overlaps(const btCollisionObject* self, const BulletCollisionWorld::Filter& filter) : self_(self), filter_(filter) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ContactResultCallback::needsCollision(proxy)) return false;
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    return object != self_ && filter_(object->getUserIndex());
  }
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    btScalar depth = -point.getDistance();
    if (depth <= 0) return 0;
    bool self_is_a = a->getCollisionObject() == self_;
    const btCollisionObject* other = self_is_a ? b->getCollisionObject() : a->getCollisionObject();
    // The normal points from b towards a.
    btVector3 out = self_is_a ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
    int slot = other->getUserIndex();
    // One way out per object: the deepest.
    for (auto& p : found) {
      if (p.slot == slot) {
        if (depth > p.push.length()) p.push = from_bt(out * depth);
        return 0;
      }
    }
    found.push_back({slot, from_bt(out * depth)});
    return 0;
  }
  const btCollisionObject* self_;
  const BulletCollisionWorld::Filter& filter_;
  std::vector<BulletCollisionWorld::Penetration> found;
};

}  // namespace

struct BulletCollisionWorld::Impl {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &configuration};
  std::vector<Object> objects;  // by id; a removed one has no object
  std::vector<int> free_ids;

  Impl() { world.setForceUpdateAllAabbs(false); }
  ~Impl() {
    for (auto& o : objects) {
      if (o.object) world.removeCollisionObject(o.object.get());
    }
  }
  btCollisionObject& at(int id) { return *objects.at(static_cast<std::size_t>(id)).object; }
};

BulletCollisionWorld::BulletCollisionWorld() : impl_(std::make_unique<Impl>()) {}
BulletCollisionWorld::~BulletCollisionWorld() = default;

int BulletCollisionWorld::add(int slot, const Placement3D& placement, bool is_static) {
  Object o;
  o.shape = make_shape(placement.shape);
  o.object = std::make_unique<btCollisionObject>();
  o.object->setCollisionShape(o.shape.get());
  o.object->setWorldTransform(to_bt(placement.position, placement.rotation));
  o.object->setUserIndex(slot);
  o.is_static = is_static;
  if (is_static) {
    // Static objects keep their bounds until moved by hand; the others are refreshed each step.
    o.object->setCollisionFlags(o.object->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
    o.object->forceActivationState(ISLAND_SLEEPING);
    impl_->world.addCollisionObject(o.object.get(), static_group, btBroadphaseProxy::AllFilter ^ static_group);
  } else {
    o.object->forceActivationState(DISABLE_DEACTIVATION);
    impl_->world.addCollisionObject(o.object.get(), moving_group, btBroadphaseProxy::AllFilter);
  }
  int id;
  if (!impl_->free_ids.empty()) {
    id = impl_->free_ids.back();
    impl_->free_ids.pop_back();
    impl_->objects[static_cast<std::size_t>(id)] = std::move(o);
  } else {
    id = static_cast<int>(impl_->objects.size());
    impl_->objects.push_back(std::move(o));
  }
  return id;
}

void BulletCollisionWorld::remove(int id) {
  auto& o = impl_->objects.at(static_cast<std::size_t>(id));
  if (!o.object) return;
  impl_->world.removeCollisionObject(o.object.get());
  o = Object{};
  impl_->free_ids.push_back(id);
}

void BulletCollisionWorld::move(int id, Vec3 position, Quat rotation) {
  btCollisionObject& object = impl_->at(id);
  object.setWorldTransform(to_bt(position, rotation));
  impl_->world.updateSingleAabb(&object);
}

void BulletCollisionWorld::reshape(int id, const ColliderShape& shape) {
  auto& o = impl_->objects.at(static_cast<std::size_t>(id));
  auto fresh = make_shape(shape);
  o.object->setCollisionShape(fresh.get());
  o.shape = std::move(fresh);
  impl_->world.updateSingleAabb(o.object.get());
  // The cached pairs computed with the old shape: dropped, found again next step.
  impl_->world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(o.object->getBroadphaseHandle(),
                                                                               &impl_->dispatcher);
}

std::optional<BulletCollisionWorld::Hit> BulletCollisionWorld::ray_test(Vec3 from, Vec3 to, const Filter& filter) const {
  FilteredRay ray(to_bt(from), to_bt(to), filter);
  impl_->world.rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
  if (!ray.hasHit()) return std::nullopt;
  return Hit{ray.m_collisionObject->getUserIndex(), from_bt(ray.m_hitPointWorld),
             from_bt(ray.m_hitNormalWorld.normalized()), static_cast<float>(ray.m_closestHitFraction)};
}

std::optional<BulletCollisionWorld::Hit> BulletCollisionWorld::sweep(int id, Vec3 to, const Filter& filter) const {
  btCollisionObject& object = impl_->at(id);
  btTransform start = object.getWorldTransform();
  btTransform end = start;
  end.setOrigin(to_bt(to));
  if ((end.getOrigin() - start.getOrigin()).length2() < 1e-12) return std::nullopt;
  FilteredSweep sweep(start.getOrigin(), end.getOrigin(), &object, filter);
  impl_->world.convexSweepTest(static_cast<const btConvexShape*>(object.getCollisionShape()), start, end, sweep);
  if (!sweep.hasHit()) return std::nullopt;
  return Hit{sweep.m_hitCollisionObject->getUserIndex(), from_bt(sweep.m_hitPointWorld),
             from_bt(sweep.m_hitNormalWorld.normalized()), static_cast<float>(sweep.m_closestHitFraction)};
}

std::vector<BulletCollisionWorld::Penetration> BulletCollisionWorld::penetrations(int id, const Filter& filter) {
  btCollisionObject& object = impl_->at(id);
  Overlaps overlaps(&object, filter);
  impl_->world.contactTest(&object, overlaps);
  return std::move(overlaps.found);
}

void BulletCollisionWorld::overlapping_pairs(std::vector<std::pair<int, int>>& out) {
  out.clear();
  impl_->world.performDiscreteCollisionDetection();
  int manifolds = impl_->dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* manifold = impl_->dispatcher.getManifoldByIndexInternal(i);
    bool touching = false;
    for (int j = 0; j < manifold->getNumContacts() && !touching; ++j) {
      touching = manifold->getContactPoint(j).getDistance() <= 0;
    }
    if (!touching) continue;
    int a = manifold->getBody0()->getUserIndex();
    int b = manifold->getBody1()->getUserIndex();
    out.emplace_back(std::min(a, b), std::max(a, b));
  }
}

int BulletCollisionWorld::object_count() const {
  return static_cast<int>(impl_->objects.size() - impl_->free_ids.size());
}

}  // namespace fps
