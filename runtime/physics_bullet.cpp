// The 3D colliders in Bullet's collision world. Bullet's quaternions and ours share the
// component order and the rotation they stand for, so values pass straight across.

#include "runtime/physics_bullet.h"

#include <algorithm>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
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

// Collision filter groups. Queries (rays, sweeps, overlaps) see every group; the contact
// step only pairs what can make a contact: a trigger with anything, never two statics.
constexpr int kMovingGroup = 1;
constexpr int kStaticGroup = 2;
constexpr int kTriggerGroup = 4;

struct ContactPairsOnly : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    int both = a->m_collisionFilterGroup & b->m_collisionFilterGroup;
    int either = a->m_collisionFilterGroup | b->m_collisionFilterGroup;
    return (either & kTriggerGroup) != 0 && (both & kStaticGroup) == 0;
  }
};

// An object's second user index says whether it moved or changed shape since the last
// contact step: above 0 it did, and is its place in the list of changed objects plus one
// (so removing it is no search of that list). A pair of which neither did keeps the answer
// found last time: the same shapes in the same places touch the same way. The answer is
// kept in the pair itself.
bool changed_since_last_step(const btCollisionObject* o) { return o->getUserIndex2() > 0; }
constexpr int kPairUnknown = 0;  // Bullet starts every new pair at 0
constexpr int kPairApart = 1;
constexpr int kPairTouching = 2;

// Whether two boxes overlap or touch (separating axes; the boxes are exact, margin inside).
bool boxes_touch(const btBoxShape& box_a, const btTransform& at_a, const btBoxShape& box_b, const btTransform& at_b) {
  constexpr btScalar kParallel = 1e-6f;  // keeps the edge axes of parallel edges from vanishing
  btVector3 a = box_a.getHalfExtentsWithMargin();
  btVector3 b = box_b.getHalfExtentsWithMargin();
  const btMatrix3x3& ra = at_a.getBasis();
  const btMatrix3x3& rb = at_b.getBasis();
  btScalar r[3][3];
  btScalar abs_r[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r[i][j] = ra.getColumn(i).dot(rb.getColumn(j));
      abs_r[i][j] = btFabs(r[i][j]) + kParallel;
    }
  }
  btVector3 d = at_b.getOrigin() - at_a.getOrigin();
  btScalar t[3] = {d.dot(ra.getColumn(0)), d.dot(ra.getColumn(1)), d.dot(ra.getColumn(2))};
  for (int i = 0; i < 3; ++i) {  // the faces of a
    if (btFabs(t[i]) > a[i] + b[0] * abs_r[i][0] + b[1] * abs_r[i][1] + b[2] * abs_r[i][2]) return false;
  }
  for (int j = 0; j < 3; ++j) {  // the faces of b
    btScalar along = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (btFabs(along) > a[0] * abs_r[0][j] + a[1] * abs_r[1][j] + a[2] * abs_r[2][j] + b[j]) return false;
  }
  for (int i = 0; i < 3; ++i) {  // an edge of each
    int i1 = (i + 1) % 3;
    int i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      int j1 = (j + 1) % 3;
      int j2 = (j + 2) % 3;
      btScalar along = t[i2] * r[i1][j] - t[i1] * r[i2][j];
      btScalar reach = a[i1] * abs_r[i2][j] + a[i2] * abs_r[i1][j] + b[j1] * abs_r[i][j2] + b[j2] * abs_r[i][j1];
      if (btFabs(along) > reach) return false;
    }
  }
  return true;
}

// Whether the exact bounds of two objects' shapes are apart (by more than a rounding's worth):
// the shapes are then apart too. Broadphase pairs meet by bounds grown for motion.
bool bounds_apart(const btConvexShape& shape_a, const btTransform& at_a, const btConvexShape& shape_b,
                  const btTransform& at_b) {
  constexpr btScalar kSlack = 1e-4f;
  btVector3 min_a, max_a, min_b, max_b;
  shape_a.getAabb(at_a, min_a, max_a);
  shape_b.getAabb(at_b, min_b, max_b);
  for (int i = 0; i < 3; ++i) {
    if (max_a[i] + kSlack < min_b[i] || max_b[i] + kSlack < min_a[i]) return true;
  }
  return false;
}

// Whether a point lies in a box's core (the box shrunk by its margin): a sphere or capsule
// centred there touches the box, whatever its size.
bool in_box_core(const btBoxShape& box, const btTransform& at_box, const btVector3& point) {
  btVector3 local = at_box.invXform(point);
  btVector3 half = box.getHalfExtentsWithoutMargin();
  return btFabs(local.x()) <= half.x() && btFabs(local.y()) <= half.y() && btFabs(local.z()) <= half.z();
}

// Whether two objects' shapes overlap or touch. Only the answer is wanted, never the contact
// points: boxes by their faces and edges, any other pair by the distance of the shapes' cores
// (a sphere's centre, a capsule's axis, a box shrunk by its margin) against the margins, as
// Bullet's own contact tests measure them. Bounds apart, or a round shape centred in a box
// (a character standing in a zone), answer without that distance.
bool shapes_touch(const btCollisionObject& a, const btCollisionObject& b) {
  const auto* shape_a = static_cast<const btConvexShape*>(a.getCollisionShape());
  const auto* shape_b = static_cast<const btConvexShape*>(b.getCollisionShape());
  const btTransform& at_a = a.getWorldTransform();
  const btTransform& at_b = b.getWorldTransform();
  bool box_a = shape_a->getShapeType() == BOX_SHAPE_PROXYTYPE;
  bool box_b = shape_b->getShapeType() == BOX_SHAPE_PROXYTYPE;
  if (box_a && box_b) {
    return boxes_touch(*static_cast<const btBoxShape*>(shape_a), at_a, *static_cast<const btBoxShape*>(shape_b), at_b);
  }
  if (bounds_apart(*shape_a, at_a, *shape_b, at_b)) return false;
  if (box_a && in_box_core(*static_cast<const btBoxShape*>(shape_a), at_a, at_b.getOrigin())) return true;
  if (box_b && in_box_core(*static_cast<const btBoxShape*>(shape_b), at_b, at_a.getOrigin())) return true;
  btVector3 guess = at_b.getOrigin() - at_a.getOrigin();
  if (guess.fuzzyZero()) guess = btVector3(1, 0, 0);
  btGjkEpaSolver2::sResults result;
  if (btGjkEpaSolver2::Distance(shape_a, at_a, shape_b, at_b, guess, result)) {
    return result.distance <= shape_a->getMargin() + shape_b->getMargin();
  }
  if (result.status == btGjkEpaSolver2::sResults::Penetrating) return true;  // the cores overlap
  // GJK gave up (a degenerate case): the full test with the margins decides.
  return btGjkEpaSolver2::Penetration(shape_a, at_a, shape_b, at_b, guess, result, true);
}

std::unique_ptr<btConvexShape> make_shape(const ColliderShape& shape) {
  constexpr float kSmallest = 1e-3f;  // world units: a shape never collapses to nothing
  switch (shape.kind) {
    case ColliderShape::Kind::Sphere: return std::make_unique<btSphereShape>(std::max(shape.radius, kSmallest));
    case ColliderShape::Kind::Capsule: {
      float radius = std::max(shape.radius, kSmallest);
      float straight = std::max(shape.height - 2 * radius, 0.0f);  // Bullet's height leaves out the caps
      return std::make_unique<btCapsuleShape>(radius, straight);
    }
    default: {
      btVector3 half(std::max(shape.size.x / 2, kSmallest), std::max(shape.size.y / 2, kSmallest),
                     std::max(shape.size.z / 2, kSmallest));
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
    btVector3 normal = normal_in_world
                           ? result.m_hitNormalLocal
                           : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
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
  ContactPairsOnly contact_pairs_only;
  std::vector<Object> objects;  // by id; a removed one has no object
  std::vector<int> free_ids;
  std::vector<btCollisionObject*> changed_objects;  // since the last contact step; nullptr: removed since

  Impl() {
    world.setForceUpdateAllAabbs(false);
    // A moving object's bounds in the tree reach half its size ahead in the direction it
    // moved: a character walking a few centimetres a frame then rebuilds its leaf every few
    // frames instead of every frame. (Only which pairs are looked at changes, not answers.)
    broadphase.setVelocityPrediction(0.5f);
    world.getPairCache()->setOverlapFilterCallback(&contact_pairs_only);
  }
  void mark_changed(btCollisionObject& o) {
    if (changed_since_last_step(&o)) return;
    changed_objects.push_back(&o);
    o.setUserIndex2(static_cast<int>(changed_objects.size()));
  }
  ~Impl() {
    for (auto& o : objects) {
      if (o.object) world.removeCollisionObject(o.object.get());
    }
  }
  btCollisionObject& at(int id) { return *objects.at(static_cast<std::size_t>(id)).object; }
};

// Bullet's world is made with the first object: its collision configuration fills pools of
// several megabytes, which a runtime without colliders (one simulated ad session of many, on
// many threads at once) should not pay for.
BulletCollisionWorld::BulletCollisionWorld() = default;
BulletCollisionWorld::~BulletCollisionWorld() = default;

int BulletCollisionWorld::add(int slot, const Placement3D& placement, bool is_static, bool is_trigger) {
  if (!impl_) impl_ = std::make_unique<Impl>();
  Object o;
  o.shape = make_shape(placement.shape);
  o.object = std::make_unique<btCollisionObject>();
  o.object->setCollisionShape(o.shape.get());
  o.object->setWorldTransform(to_bt(placement.position, placement.rotation));
  o.object->setUserIndex(slot);
  o.is_static = is_static;
  int group = (is_static ? kStaticGroup : kMovingGroup) | (is_trigger ? kTriggerGroup : 0);
  if (is_static) {
    // Static objects keep their bounds until moved by hand; the others are refreshed each step.
    o.object->setCollisionFlags(o.object->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
    o.object->forceActivationState(ISLAND_SLEEPING);
  } else {
    o.object->forceActivationState(DISABLE_DEACTIVATION);
  }
  impl_->world.addCollisionObject(o.object.get(), group, btBroadphaseProxy::AllFilter);
  impl_->mark_changed(*o.object);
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
  // Its place in the list of changed objects is left empty: many removed in one frame cost
  // one step each, not a search of the list each.
  if (int place = o.object->getUserIndex2(); place > 0) {
    impl_->changed_objects[static_cast<std::size_t>(place - 1)] = nullptr;
  }
  o = Object{};
  impl_->free_ids.push_back(id);
}

void BulletCollisionWorld::move(int id, Vec3 position, Quat rotation) {
  btCollisionObject& object = impl_->at(id);
  object.setWorldTransform(to_bt(position, rotation));
  impl_->world.updateSingleAabb(&object);
  impl_->mark_changed(object);
}

void BulletCollisionWorld::reshape(int id, const ColliderShape& shape) {
  auto& o = impl_->objects.at(static_cast<std::size_t>(id));
  auto fresh = make_shape(shape);
  o.object->setCollisionShape(fresh.get());
  o.shape = std::move(fresh);
  impl_->world.updateSingleAabb(o.object.get());
  impl_->mark_changed(*o.object);
}

std::optional<BulletCollisionWorld::Hit> BulletCollisionWorld::ray_test(Vec3 from, Vec3 to,
                                                                        const Filter& filter) const {
  if (!impl_) return std::nullopt;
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
  if (!impl_) return;
  // Every move and reshape brought its object's bounds up to date already: only the pairs
  // whose bounds meet are looked for, then each is tested unless neither object changed.
  impl_->world.computeOverlappingPairs();
  btBroadphasePairArray& pairs = impl_->world.getPairCache()->getOverlappingPairArray();
  for (int i = 0; i < pairs.size(); ++i) {
    btBroadphasePair& pair = pairs[i];
    auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (pair.m_internalTmpValue == kPairUnknown || changed_since_last_step(a) || changed_since_last_step(b)) {
      pair.m_internalTmpValue = shapes_touch(*a, *b) ? kPairTouching : kPairApart;
    }
    if (pair.m_internalTmpValue != kPairTouching) continue;
    int slot_a = a->getUserIndex();
    int slot_b = b->getUserIndex();
    out.emplace_back(std::min(slot_a, slot_b), std::max(slot_a, slot_b));
  }
  for (btCollisionObject* o : impl_->changed_objects) {
    if (o != nullptr) o->setUserIndex2(0);
  }
  impl_->changed_objects.clear();
}

}  // namespace fps
