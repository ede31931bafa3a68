// Colliders, ray casts, the character body, trigger contacts and taps through the camera,
// through platform/physics.h only.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/physics.h"
#include "platform/time.h"
#include "runtime/testing.h"

namespace fps {
namespace {

// Records the contacts and taps its object hears.
class Listener : public Component {
 public:
  std::vector<std::string> contacts;  // names of the other objects, in order
  int taps = 0;
  // Outlives the object: "<object> touched <other>", "<object> tapped".
  std::shared_ptr<std::vector<std::string>> journal = std::make_shared<std::vector<std::string>>();

 protected:
  void on_trigger_enter(SceneObject& other) override {
    contacts.push_back(other.name);
    journal->push_back(object().name + " touched " + other.name);
  }
  void on_tap() override {
    ++taps;
    journal->push_back(object().name + " tapped");
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  BareTestRuntime rt;

  template <class T = BoxCollider>
  Ref<T> body(const std::string& name, Vec3 position) {
    auto object = create_object(name);
    object->transform.set_position(position);
    return object->add_component<T>();
  }
  Ref<BoxCollider> box(const std::string& name, Vec3 position, Vec3 size, bool is_static = true) {
    auto b = body<BoxCollider>(name, position);
    b->size = size;
    b->is_static = is_static;
    return b;
  }
  static Ref<Listener> listen(const Ref<Collider>& collider) { return collider->object().add_component<Listener>(); }
  void tap(ScreenPoint point) {
    rt->input().tap(point);
    rt.step();
  }
};

TEST_F(PhysicsTest, RayIsBlockedByTheNearestWallAndMeetsWhatStandsBehindItOnceItGoes) {
  auto player = body<CapsuleCollider>("Player", {0, 0, 10});
  auto wall = box("Wall", {0, 0, 5}, {4, 4, 1});
  rt.step();

  auto hit = ray_cast({0, 0, 0}, {0, 0, 2});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object->name, "Wall");
  EXPECT_EQ(hit->collider, Ref<Collider>(wall));
  EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
  EXPECT_TRUE(near(hit->point, {0, 0, 4.5f}, 1e-3f));
  EXPECT_TRUE(near(hit->normal, {0, 0, -1}, 1e-3f));

  EXPECT_FALSE(ray_cast({0, 0, 0}, {0, 0, 1}, 4.0f));  // too short to reach the wall
  EXPECT_FALSE(ray_cast({0, 0, 0}, {0, 0, -1}));       // nothing behind
  EXPECT_FALSE(ray_cast({0, 0, 0}, {0, 0, 0}));        // no direction

  destroy(wall->object().ref());
  rt.step();
  hit = ray_cast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object->name, "Player");
  EXPECT_NEAR(hit->distance, 9.5f, 1e-3f);  // the capsule's radius short of its centre

  // A collider follows its object within the frame it moved in: no step needed.
  player->transform().set_position({0, 0, 20});
  hit = ray_cast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 19.5f, 1e-3f);
  // A hidden one takes no part.
  player->object().set_active(false);
  EXPECT_FALSE(ray_cast({0, 0, 0}, {0, 0, 1}));
}

TEST_F(PhysicsTest, RaySkipsTriggersAndTheColliderItStartsIn) {
  auto shooter = body<CapsuleCollider>("Shooter", {0, 0, 0});
  auto zone = body<SphereCollider>("Zone", {0, 0, 3});
  zone->is_trigger = true;
  zone->radius = 1;
  body<SphereCollider>("Target", {0, 0, 6});
  rt.step();

  auto hit = ray_cast({0, 0.5f, 0.2f}, {0, -0.5f, 5.8f});  // from inside the shooter's own body
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object->name, "Target");  // aimed at its centre, through the trigger
  EXPECT_NEAR(hit->distance, std::sqrt(0.25f + 5.8f * 5.8f) - 0.5f, 1e-3f);

  // Each shape tells inside from outside: a ray starting just outside the shooter, aimed
  // back at it, meets it.
  hit = ray_cast({0, 0, -2}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object->name, "Shooter");
  EXPECT_NEAR(hit->distance, 1.5f, 1e-2f);
}

TEST_F(PhysicsTest, ScaleAndCentreShapeTheCollider) {
  auto parent = create_object("Parent");
  parent->transform.local_scale = {2, 2, 2};
  auto child = create_object("Crate", parent);
  child->transform.local_position = {0, 0, 5};  // world z 10
  auto crate = child->add_component<BoxCollider>();
  crate->center = {0, 0, 1};  // world z 12: a box of 2 from 11 to 13
  rt.step();
  auto hit = ray_cast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 11, 1e-2f);
  EXPECT_TRUE(near(crate->world_center(), {0, 0, 12}));
  crate->size = {1, 1, 4};  // 8 deep once scaled: from 8 to 16
  hit = ray_cast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 8, 1e-2f);
}

TEST_F(PhysicsTest, CharacterSlidesAlongAWallAndStandsOnTheFloor) {
  box("Floor", {0, -0.5f, 0}, {40, 1, 40});
  box("Wall", {0, 1, 2}, {40, 2, 0.5f});  // its near face at z 1.75
  auto character = body<CharacterBody>("Player", {0, 1, 0});
  rt.step();

  Vec3 moved = character->move({1, -0.1f, 3});  // into the wall at an angle, and down
  Vec3 at = character->transform().position();
  EXPECT_NEAR(at.z, 1.75f - 0.5f, 0.03f);  // stopped a radius before the wall
  EXPECT_NEAR(at.x, 1, 0.03f);             // slid along it the whole way sideways
  EXPECT_NEAR(at.y, 1, 0.03f);             // the floor held it
  EXPECT_TRUE(near(moved, at - Vec3{0, 1, 0}));
  EXPECT_TRUE(character->hit_wall());
  EXPECT_TRUE(character->grounded());

  // Along the wall nothing is in the way.
  character->move({-3, 0, 0});
  EXPECT_NEAR(character->transform().position().x, -2, 1e-3f);
  EXPECT_FALSE(character->hit_wall());
  EXPECT_TRUE(character->grounded());

  // Triggers do not block it.
  auto zone = box("Zone", {-2, 1, -2}, {2, 2, 1});
  zone->is_trigger = true;
  character->move({0, 0, -4});
  EXPECT_NEAR(character->transform().position().z, 1.25f - 4, 0.03f);
}

TEST_F(PhysicsTest, CharacterPushesTheBoxUntilAWallStopsIt) {
  box("Floor", {0, -0.5f, 0}, {40, 1, 40});
  box("Wall", {0, 1, 6}, {40, 2, 1});  // near face at z 5.5
  auto crate = body<PushableBody>("Box", {0, 0.5f, 2});
  crate->object().tag = "box";
  auto character = body<CharacterBody>("Player", {0, 1, 0});
  rt.step();

  character->move({0, 0, 2});  // meets the box at z 1 (1.5 - 0.5) and pushes it 1 on
  EXPECT_NEAR(crate->transform().position().z, 3, 0.05f);
  EXPECT_NEAR(character->transform().position().z, 2, 0.05f);

  for (int i = 0; i < 10; ++i) character->move({0, 0, 1});
  EXPECT_NEAR(crate->transform().position().z, 5, 0.05f);  // against the wall
  EXPECT_NEAR(character->transform().position().z, 4, 0.05f);
  EXPECT_NEAR(crate->transform().position().y, 0.5f, 1e-3f);
}

// A body moved and then put back by game code in the same frame (a respawn, an undo) is
// met where it stands, not where the move took it.
TEST_F(PhysicsTest, ABodyPutBackAfterAMoveIsMetWhereItStands) {
  box("Floor", {0, -0.5f, 0}, {40, 1, 40});
  auto character = body<CharacterBody>("Player", {0, 1, 0});
  rt.step();
  character->move({0, 0, 5});
  character->transform().set_position({0, 1, 0});
  auto hit = ray_cast({0, 1, -5}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object->name, "Player");
  EXPECT_NEAR(hit->point.z, -0.5f, 0.01f);
  rt.step();
  hit = ray_cast({0, 1, 10}, {0, 0, -1});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.z, 0.5f, 0.01f);
}

// A move by NaN or an infinite distance would leave the body there for good: it is refused
// (logged once per body) and the body walks on with the next finite move.
TEST_F(PhysicsTest, AMoveThatIsNotFiniteLeavesTheBodyWhereItStands) {
  box("Floor", {0, -0.5f, 0}, {40, 1, 40});
  auto character = body<CharacterBody>("Player", {0, 1, 0});
  rt.step();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float big = std::numeric_limits<float>::max();
  for (Vec3 bad : {Vec3{nan, 0, 0}, Vec3{0, inf, 0}, Vec3{0, 0, -inf}, Vec3{big, big, 0}}) {
    Vec3 moved = character->move(bad);
    EXPECT_EQ(moved, Vec3::zero()) << bad.x << " " << bad.y << " " << bad.z;
    EXPECT_EQ(character->transform().position(), (Vec3{0, 1, 0}));
  }
  EXPECT_EQ(rt.log().count("physics: Player not moved: the move is not a finite distance"), 1);
  character->move({1, 0, 0});
  EXPECT_NEAR(character->transform().position().x, 1, 1e-3f);
  rt.step();
  auto hit = ray_cast({1, 1, -5}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object->name, "Player");
}

TEST_F(PhysicsTest, BothObjectsHearATriggerContactOnceWhenItBegins) {
  auto zone = box("Zone", {0, 0, 0}, {2, 2, 2});
  zone->is_trigger = true;
  auto zone_ears = listen(zone);
  auto walker = body<CapsuleCollider>("Walker", {5, 0, 0});
  auto walker_ears = listen(walker);
  rt.step();
  EXPECT_TRUE(zone_ears->contacts.empty());

  walker->transform().set_position({0.5f, 0, 0});
  rt.step();
  EXPECT_EQ(zone_ears->contacts, std::vector<std::string>{"Walker"});
  EXPECT_EQ(walker_ears->contacts, std::vector<std::string>{"Zone"});
  rt.step(5);
  EXPECT_EQ(zone_ears->contacts.size(), 1u);  // staying inside is no new contact

  walker->transform().set_position({5, 0, 0});
  rt.step();
  walker->transform().set_position({0, 0, 0});
  rt.step();
  EXPECT_EQ(zone_ears->contacts.size(), 2u);  // left and came back

  // Two solid colliders, or a static trigger against a static wall, do not touch.
  auto wall = box("Wall", {0, 0, 0}, {1, 1, 1});
  auto wall_ears = listen(wall);
  auto rock = box("Rock", {0, 0, 0}, {1, 1, 1}, false);
  auto rock_ears = listen(rock);
  rt.step();
  EXPECT_EQ(wall_ears->contacts, std::vector<std::string>{});
  EXPECT_EQ(rock_ears->contacts, std::vector<std::string>{"Zone"});
}

// Whether a trigger and another collider touch, for each pair of shapes, just inside and
// just outside touching distance (some where the bounds of the two already overlap).
TEST_F(PhysicsTest, TriggerContactsFollowTheShapesNotTheirBounds) {
  enum class Kind { Sphere, Capsule, Box };
  struct Case {
    const char* what;
    Kind kind_a;
    Vec3 at_a;
    Vec3 turn_a;  // Euler degrees
    Kind kind_b;
    Vec3 at_b;
    Vec3 turn_b;
    bool touch;
  };
  constexpr float kDiagonal = 0.70710678f;  // half the diagonal of a unit square
  const Vec3 flat{0, 0, 90};                // a capsule lying along x
  const Case cases[] = {
      {"spheres near", Kind::Sphere, {}, {}, Kind::Sphere, {0.95f, 0, 0}, {}, true},
      {"spheres apart", Kind::Sphere, {}, {}, Kind::Sphere, {1.05f, 0, 0}, {}, false},
      {"sphere on a capsule's cap", Kind::Capsule, {}, {}, Kind::Sphere, {0, 1.45f, 0}, {}, true},
      {"sphere above a capsule's cap", Kind::Capsule, {}, {}, Kind::Sphere, {0, 1.55f, 0}, {}, false},
      {"sphere beside a capsule", Kind::Capsule, {}, {}, Kind::Sphere, {0.95f, 0.4f, 0}, {}, true},
      {"capsules side by side", Kind::Capsule, {}, {}, Kind::Capsule, {0.95f, 0.5f, 0}, {}, true},
      {"capsules apart", Kind::Capsule, {}, {}, Kind::Capsule, {1.05f, 0.5f, 0}, {}, false},
      {"crossed capsules", Kind::Capsule, {}, {}, Kind::Capsule, {0, 0, 0.95f}, flat, true},
      {"capsule lying on a box", Kind::Box, {}, {}, Kind::Capsule, {0, 0.95f, 0}, flat, true},
      {"capsule lying over a box", Kind::Box, {}, {}, Kind::Capsule, {0, 1.05f, 0}, flat, false},
      {"sphere at a box's corner",
       Kind::Box,
       {},
       {},
       Kind::Sphere,
       Vec3{0.5f, 0.5f, 0.5f} + Vec3{1, 1, 1} * (0.45f / 1.7320508f),
       {},
       true},
      {"sphere off a box's corner",
       Kind::Box,
       {},
       {},
       Kind::Sphere,
       Vec3{0.5f, 0.5f, 0.5f} + Vec3{1, 1, 1} * (0.55f / 1.7320508f),
       {},
       false},
      {"sphere centred in a box", Kind::Box, {}, {}, Kind::Sphere, {0.2f, 0.1f, -0.3f}, {}, true},
      {"capsule standing through a box", Kind::Box, {}, {}, Kind::Capsule, {0.45f, 0.2f, -0.45f}, {}, true},
      {"capsule centred in a turned box", Kind::Box, {}, {0, 30, 0}, Kind::Capsule, {0.3f, -0.4f, 0.3f}, flat, true},
      // A standing capsule by a box's vertical edge, where the bounds already overlap (the
      // box's margin rounds its edges a little).
      {"capsule at a box's edge",
       Kind::Box,
       {},
       {},
       Kind::Capsule,
       Vec3{1, 0, 1} * (0.5f + 0.5f * kDiagonal - 0.03f),
       {},
       true},
      {"capsule off a box's edge",
       Kind::Box,
       {},
       {},
       Kind::Capsule,
       Vec3{1, 0, 1} * (0.5f + 0.5f * kDiagonal + 0.03f),
       {},
       false},
      {"boxes face to face", Kind::Box, {}, {}, Kind::Box, {0.99f, 0.3f, 0}, {}, true},
      {"boxes apart", Kind::Box, {}, {}, Kind::Box, {1.01f, 0.3f, 0}, {}, false},
      // A box turned 45 degrees with its face towards the other's corner, or its corner
      // towards the other's face, each box as the trigger: the bounds overlap either way.
      {"turned box at a corner",
       Kind::Box,
       {},
       {},
       Kind::Box,
       Vec3{1, 0, 1} * ((0.5f + kDiagonal - 0.01f) * kDiagonal),
       {0, 45, 0},
       true},
      {"turned box off a corner",
       Kind::Box,
       {},
       {},
       Kind::Box,
       Vec3{1, 0, 1} * ((0.5f + kDiagonal + 0.01f) * kDiagonal),
       {0, 45, 0},
       false},
      {"corner at a turned box",
       Kind::Box,
       {},
       {0, 45, 0},
       Kind::Box,
       Vec3{1, 0, 1} * ((0.5f + kDiagonal - 0.01f) * kDiagonal),
       {},
       true},
      {"corner off a turned box",
       Kind::Box,
       {},
       {0, 45, 0},
       Kind::Box,
       Vec3{1, 0, 1} * ((0.5f + kDiagonal + 0.01f) * kDiagonal),
       {},
       false},
      {"turned box's edge at a face", Kind::Box, {}, {0, 45, 0}, Kind::Box, {0.5f + kDiagonal - 0.01f, 0, 0}, {}, true},
      {"turned box's edge off a face",
       Kind::Box,
       {},
       {0, 45, 0},
       Kind::Box,
       {0.5f + kDiagonal + 0.01f, 0, 0},
       {},
       false},
      {"face at a turned box's edge", Kind::Box, {}, {}, Kind::Box, {0.5f + kDiagonal - 0.01f, 0, 0}, {0, 45, 0}, true},
      {"face off a turned box's edge",
       Kind::Box,
       {},
       {},
       Kind::Box,
       {0.5f + kDiagonal + 0.01f, 0, 0},
       {0, 45, 0},
       false},
      // Two edges crossing at right angles: only the axis across both edges parts them.
      {"crossed edges", Kind::Box, {}, {0, 0, 45}, Kind::Box, {0, 2 * kDiagonal - 0.01f, 0}, {45, 0, 0}, true},
      {"crossed edges apart", Kind::Box, {}, {0, 0, 45}, Kind::Box, {0, 2 * kDiagonal + 0.01f, 0}, {45, 0, 0}, false},
  };
  auto make = [&](const std::string& name, Kind kind, Vec3 at, Vec3 turn) -> Ref<Collider> {
    Ref<Collider> c;
    switch (kind) {
      case Kind::Sphere: c = body<SphereCollider>(name, at); break;
      case Kind::Capsule: c = body<CapsuleCollider>(name, at); break;
      case Kind::Box: c = body<BoxCollider>(name, at); break;
    }
    c->transform().set_rotation(Quat::euler(turn));
    return c;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto trigger = make("Trigger", c.kind_a, c.at_a, c.turn_a);
    trigger->is_trigger = true;
    auto ears = listen(trigger);
    auto other = make("Other", c.kind_b, c.at_b, c.turn_b);
    rt.step();
    EXPECT_EQ(ears->contacts.size(), c.touch ? 1u : 0u);
    destroy(trigger->object().ref());
    destroy(other->object().ref());
    rt.step();
  }
}

// A static collider is read again when game code moves its object or a parent (the fields
// set straight, a new parent, a parent that then goes): rays and triggers meet it there.
TEST_F(PhysicsTest, StaticColliderMovedByGameCodeIsMetAtItsNewPlace) {
  auto frame = create_object("Frame");
  auto wall_object = create_object("Wall", frame);
  wall_object->transform.local_position = {0, 0, 5};
  auto wall = wall_object->add_component<BoxCollider>();
  wall->is_static = true;
  auto wall_ears = listen(wall);
  rt.step();
  auto hit = ray_cast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);

  wall_object->transform.local_position = {0, 0, 8};
  rt.step();
  hit = ray_cast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 7.5f, 1e-3f);

  frame->transform.local_scale = {1, 1, 0.5f};  // the wall to z 4, half as deep
  rt.step();
  hit = ray_cast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 3.75f, 1e-3f);

  frame->transform.local_rotation = Quat::euler(0, 180, 0);  // to z -4
  rt.step();
  EXPECT_FALSE(ray_cast({0, 0, 0}, {0, 0, 1}));
  hit = ray_cast({0, 0, 0}, {0, 0, -1});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 3.75f, 1e-3f);

  // Under another parent, the old one destroyed.
  auto stand = create_object("Stand");
  stand->transform.local_position = {10, 0, 0};
  wall_object->set_parent(stand);
  destroy(frame);
  rt.step();
  rt.step();
  EXPECT_FALSE(ray_cast({0, 0, 0}, {0, 0, -1}));
  hit = ray_cast({10, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 7.5f, 1e-3f);

  // Resized, and as a trigger moved onto a collider standing still.
  auto rock = body<SphereCollider>("Rock", {-10, 0, 0});
  rt.step();
  wall->is_trigger = true;
  wall->size = {3, 3, 3};
  stand->transform.local_position = {-10, 0, -8};
  rt.step();
  EXPECT_EQ(wall_ears->contacts, std::vector<std::string>{"Rock"});
}

// Contacts are looked for only where a trigger is: a collider that becomes one after it
// joined touches what it overlaps from the next step, one that stops being one no longer does.
TEST_F(PhysicsTest, ColliderThatBecomesATriggerTouchesFromTheNextStep) {
  auto wall = box("Wall", {0, 0, 0}, {2, 2, 2});
  auto wall_ears = listen(wall);
  auto rock = box("Rock", {0.5f, 0, 0}, {1, 1, 1}, false);
  auto rock_ears = listen(rock);
  rt.step(3);
  EXPECT_TRUE(wall_ears->contacts.empty());

  rock->is_trigger = true;
  rt.step();
  EXPECT_EQ(wall_ears->contacts, std::vector<std::string>{"Rock"});
  EXPECT_EQ(rock_ears->contacts, std::vector<std::string>{"Wall"});
  rt.step(3);
  EXPECT_EQ(wall_ears->contacts.size(), 1u);

  rock->is_trigger = false;
  rt.step(2);
  rock->is_trigger = true;  // a new contact: it had ended while the rock was solid
  rt.step();
  EXPECT_EQ(wall_ears->contacts.size(), 2u);
}

TEST_F(PhysicsTest, ContactThatBeginsWhileTimeIsFrozenIsReportedWhenItRuns) {
  auto zone = box("Zone", {0, 0, 0}, {2, 2, 2});
  zone->is_trigger = true;
  auto ears = listen(zone);
  auto walker = body<SphereCollider>("Walker", {5, 0, 0});
  rt.step();

  set_time_scale(0);
  rt.step();
  walker->transform().set_position({0, 0, 0});
  rt.step(10);
  EXPECT_TRUE(ears->contacts.empty());

  set_time_scale(1);
  rt.step();
  EXPECT_EQ(ears->contacts, std::vector<std::string>{"Walker"});

  // One that began and ended while frozen never happened.
  set_time_scale(0);
  rt.step();
  walker->transform().set_position({5, 0, 0});
  rt.step();
  walker->transform().set_position({0, 0, 0});
  rt.step();
  set_time_scale(1);
  rt.step();
  EXPECT_EQ(ears->contacts.size(), 1u);
}

TEST_F(PhysicsTest, AnObjectMarkedForDestructionGetsNoContactsOrTaps) {
  auto zone = box("Zone", {0, 0, 0}, {2, 2, 2});
  zone->is_trigger = true;
  auto zone_ears = listen(zone);
  auto doomed = body<SphereCollider>("Doomed", {5, 0, 0});
  auto journal = listen(doomed)->journal;
  auto camera = create_object("Camera")->add_component<Camera>();
  camera->transform().set_position({5, 0, -10});
  auto backdrop = box("Backdrop", {5, 0, 10}, {4, 4, 1});
  auto backdrop_ears = listen(backdrop);
  rt.step();

  doomed->transform().set_position({0, 0, 0});  // into the zone
  destroy(doomed->object().ref());
  auto wall = box("Wall", {5, 0, 0}, {1, 1, 1});  // where the tap lands, marked as well
  destroy(wall->object().ref());
  rt->input().tap({640, 360});
  rt.step();
  EXPECT_TRUE(zone_ears->contacts.empty());
  EXPECT_TRUE(journal->empty());
  EXPECT_FALSE(doomed);               // gone at the end of that frame
  EXPECT_EQ(backdrop_ears->taps, 1);  // the tap went through to what stays

  // An object and what it carries never touch each other.
  auto carrier = body<SphereCollider>("Carrier", {0, 0, 0});
  auto carried = create_object("Carried", carrier->object().ref())->add_component<SphereCollider>();
  carried->is_trigger = true;
  auto carried_ears = listen(carried);
  rt.step();
  EXPECT_EQ(carried_ears->contacts, std::vector<std::string>{"Zone"});
}

TEST_F(PhysicsTest, TapReachesTheColliderUnderItThroughAPerspectiveCamera) {
  auto camera = create_object("Camera")->add_component<Camera>();
  camera->transform().set_position({0, 0, -10});
  auto target = box("Target", {0, 0, 0}, {1, 1, 1});
  auto ears = listen(target);
  auto behind = box("Behind", {0, 0, 5}, {3, 3, 1});
  auto behind_ears = listen(behind);
  rt.step();

  tap({640, 360});  // the middle of the 1280 x 720 screen
  EXPECT_EQ(ears->taps, 1);
  EXPECT_EQ(behind_ears->taps, 0);

  // The point where an object shows, and the point to tap it.
  auto point = tap_point_for(behind->object());
  ASSERT_TRUE(point);
  EXPECT_NEAR(point->x, 640, 1e-2f);
  EXPECT_NEAR(point->y, 360, 1e-2f);
  auto right = screen_point_of({1, 0, 0});
  ASSERT_TRUE(right);
  // 1 unit right at 10 ahead with a 60 degree view 720 pixels high.
  EXPECT_NEAR(right->x, 640 + 360 / (10 * std::tan(3.14159265f / 6)), 0.05f);
  EXPECT_FALSE(screen_point_of({0, 0, -20}));  // behind the camera

  // Round the edge of the target the tap falls through to what is behind.
  auto edge = screen_point_of({1.2f, 0, 5});
  ASSERT_TRUE(edge);
  tap(*edge);
  EXPECT_EQ(ears->taps, 1);
  EXPECT_EQ(behind_ears->taps, 1);

  // Also while time is frozen.
  set_time_scale(0);
  tap({640, 360});
  EXPECT_EQ(ears->taps, 2);
  EXPECT_EQ(object_at_screen_point({640, 360}), target->object().ref());
  EXPECT_FALSE(object_at_screen_point({0, 0}));
}

TEST_F(PhysicsTest, TapReaches2DCollidersThroughAnOrthographicCamera) {
  auto camera = create_object("Camera")->add_component<Camera>();
  camera->projection = Camera::Projection::Orthographic;
  camera->orthographic_size = 5;  // 10 units high, 17.8 wide
  camera->transform().set_position({0, 0, -10});
  auto planet = body<CircleCollider2D>("Planet", {3, 2, 0});
  auto ears = listen(planet);
  auto slab = body<BoxCollider2D>("Slab", {-3, -2, 0});
  slab->size = {2, 1};
  auto slab_ears = listen(slab);
  rt.step();

  auto point = tap_point_for(planet->object());
  ASSERT_TRUE(point);
  EXPECT_NEAR(point->x, 640 + 3 * 72, 1e-2f);  // 72 pixels per unit
  EXPECT_NEAR(point->y, 360 + 2 * 72, 1e-2f);

  set_time_scale(0);  // taps still land
  tap(*point);
  EXPECT_EQ(ears->taps, 1);
  tap({640 - 3 * 72 + 60, 360 - 2 * 72});  // inside the slab's right half (72 > 60 pixels)
  EXPECT_EQ(slab_ears->taps, 1);
  tap({640 - 3 * 72, 360 - 2 * 72 + 50});  // above it (half height is 36 pixels)
  EXPECT_EQ(slab_ears->taps, 1);
  EXPECT_EQ(ears->taps, 1);

  // A 2D collider touching a 2D trigger: both hear it, once time runs.
  auto target = body<CircleCollider2D>("Target", {3, 2.8f, 5});  // z does not matter in 2D
  target->is_trigger = true;
  target->radius = 0.4f;
  auto target_ears = listen(target);
  rt.step();
  EXPECT_TRUE(target_ears->contacts.empty());
  set_time_scale(1);
  rt.step();
  EXPECT_EQ(target_ears->contacts, std::vector<std::string>{"Planet"});
  EXPECT_EQ(ears->contacts, std::vector<std::string>{"Target"});
}

TEST_F(PhysicsTest, TheCameraWithTheHighestDepthTakesTheTaps) {
  auto far_away = create_object("Far")->add_component<Camera>();
  far_away->transform().set_position({100, 0, -10});
  auto main = create_object("Main")->add_component<Camera>();
  main->transform().set_position({0, 0, -10});
  main->depth = 1;
  auto target = box("Target", {0, 0, 0}, {1, 1, 1});
  auto ears = listen(target);
  rt.step();
  EXPECT_EQ(scene_camera(), main);
  tap({640, 360});
  EXPECT_EQ(ears->taps, 1);
  main->set_enabled(false);
  EXPECT_EQ(scene_camera(), far_away);
  tap({640, 360});
  EXPECT_EQ(ears->taps, 1);
  far_away->object().set_active(false);
  EXPECT_FALSE(scene_camera());
  EXPECT_FALSE(tap_point_for(target->object()));
}

}  // namespace
}  // namespace fps
