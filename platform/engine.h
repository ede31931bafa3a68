#pragma once
// Scene objects, components, references and templates: what game code sees of the engine.
//
// Lifecycle, in one place (runtime/README.md has the whole frame order):
// - Creating an active object, or adding a component to one, runs on_created then on_enabled
//   for each component at once, in component order. Inside a builder (a scene builder or a
//   template) these wait until the builder returns, so the fields it sets are in place; then
//   everything the builder made enters the world together (every on_created of a scene finds
//   every object of it) and wakes in the order it was made. This holds as well for a
//   component a builder adds to an object already in the world.
// - An object created inactive gets on_created when it is first activated.
// - on_started runs once, before the first on_frame, in the frame after it became live.
// - Destroying is deferred to the end of the frame; afterwards every Ref to it is empty.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/math.h"
#include "platform/result.h"
#include "platform/routines.h"

namespace fps {

class Component;
class SceneObject;
class Routine;
class World;
class Scheduler;
namespace detail {
struct RoutineState;
}

namespace detail {
// Memory for components, drawn from pools of like-sized blocks so that components made one
// after another sit side by side and the per-frame walks read memory in order.
void* allocate_component_memory(std::size_t bytes);
void free_component_memory(void* memory, std::size_t bytes) noexcept;

template <class T>
struct ComponentAllocator {
  using value_type = T;
  ComponentAllocator() = default;
  template <class U>
  ComponentAllocator(const ComponentAllocator<U>&) {}  // NOLINT: rebinding
  T* allocate(std::size_t n) {
    static_assert(alignof(T) <= 16, "component pools align blocks to 16 bytes");
    return static_cast<T*>(allocate_component_memory(n * sizeof(T)));
  }
  void deallocate(T* memory, std::size_t n) noexcept { free_component_memory(memory, n * sizeof(T)); }
  template <class U>
  bool operator==(const ComponentAllocator<U>&) const {
    return true;
  }
};
}  // namespace detail

// A reference to a scene object or component that reads as empty once its target has been
// destroyed. Dereferencing an empty Ref is a programming error and aborts with a message.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: `Ref<T> r = nullptr;`
  explicit Ref(const std::shared_ptr<T>& target) : target_(target) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : target_(other.weak()) {}  // NOLINT: upcast

  // Whether the target still exists (it may be marked for destruction this frame).
  explicit operator bool() const { return !target_.expired(); }
  // The target, or nullptr when it is gone. Valid until the end of the current frame.
  T* get() const { return target_.lock().get(); }
  T* operator->() const { return checked(); }
  T& operator*() const { return *checked(); }

  const std::weak_ptr<T>& weak() const { return target_; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }

 private:
  T* checked() const {
    T* target = get();
    FPS_ASSERT(target != nullptr, "dereferenced an empty Ref (its target was destroyed or never set)");
    return target;
  }
  std::weak_ptr<T> target_;
};

// Casts a Ref to a derived component type; empty when the target is not a T.
template <class T, class U>
Ref<T> ref_cast(const Ref<U>& ref) {
  return Ref<T>(std::dynamic_pointer_cast<T>(ref.weak().lock()));
}

// Position, rotation and scale relative to the parent object (or the world for a root).
class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(&owner) {}

  Vec3 local_position;
  Quat local_rotation;
  Vec3 local_scale = Vec3::one();

  // World values, derived through the parents. Scale is applied per axis, without shear.
  Vec3 position() const;
  void set_position(Vec3 world_position);
  Quat rotation() const;
  void set_rotation(Quat world_rotation);
  Vec3 euler_angles() const { return rotation().euler_angles(); }
  void set_euler_angles(Vec3 degrees) { set_rotation(Quat::euler(degrees)); }

  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }

  // Moves by `delta` given in the object's own axes (its rotation applied) or in world axes.
  enum class Space { Self, World };
  void translate(Vec3 delta, Space space = Space::Self);
  // Rotates by Euler angles in degrees about the object's own axes.
  void rotate(Vec3 euler_degrees);
  // Turns the forward axis towards a world point (no change when the point is the position).
  void look_at(Vec3 world_point, Vec3 world_up = Vec3::up());

  // Converts a point from this object's local space to world space.
  Vec3 transform_point(Vec3 local_point) const;
  Vec3 inverse_transform_point(Vec3 world_point) const;

 private:
  static const Transform* parent_transform(const SceneObject& owner);
  SceneObject* owner_;  // the object this transform belongs to; never outlives it
};

// A node of a scene: name, tag, active flag, parent and children, transform, components.
class SceneObject : public std::enable_shared_from_this<SceneObject> {
 public:
  SceneObject(World& world, std::string name);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  std::string name;
  std::string tag = "Untagged";
  Transform transform{*this};

  // The object's own flag; it is live only while every parent is active too.
  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  // Shows or hides the object: runs on_enabled / on_disabled of the components it affects.
  void set_active(bool active);

  // Adds a component built from `args`. On an active object, outside a builder, its
  // on_created and on_enabled run before this returns.
  template <class T, class... Args>
  Ref<T> add_component(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "add_component<T>() needs a Component");
    auto component = std::allocate_shared<T>(detail::ComponentAllocator<T>{}, std::forward<Args>(args)...);
    mark_callbacks<T>(*component);
    attach(component);
    return Ref<T>(component);
  }
  // The first component of type T (or derived from it), or an empty Ref.
  template <class T>
  Ref<T> get_component() const {
    for (const auto& c : components_) {
      if (auto t = std::dynamic_pointer_cast<T>(c)) return Ref<T>(t);
    }
    return {};
  }
  // The first component of type T on this object or any descendant, depth first.
  template <class T>
  Ref<T> get_component_in_children() const {
    if (auto own = get_component<T>()) return own;
    for (const auto& child : children()) {
      if (auto found = child->template get_component_in_children<T>()) return found;
    }
    return {};
  }
  std::vector<Ref<Component>> components() const;

  Ref<SceneObject> parent() const;
  // Re-parents the object, keeping its local values; nullptr makes it a root of its scene.
  void set_parent(const Ref<SceneObject>& parent);
  int child_count() const { return static_cast<int>(children_.size() - first_child_); }
  // The child at `index`, or an empty Ref when the index is out of range.
  Ref<SceneObject> child(int index) const;
  // The first direct child with this name, or an empty Ref.
  Ref<SceneObject> find_child(const std::string& child_name) const;

  // Marked by destroy() (on it or a parent); the object answers until the end of the frame.
  bool destroy_pending() const;
  Ref<SceneObject> ref() { return Ref<SceneObject>(shared_from_this()); }
  World& world() const { return *world_; }

 private:
  friend class World;
  friend class Transform;
  void attach(std::shared_ptr<Component> component);
  // Whether class T (or a class between it and Component) overrides on_frame / on_gui. An
  // override the runtime cannot name (private or protected) counts too; only Component's
  // own, which does nothing, does not. Decided from the class, so an override that calls
  // the base class is an override like any other.
  template <class T>
  static constexpr bool overrides_on_frame() {
    if constexpr (requires { &T::on_frame; }) {
      return !std::is_same_v<decltype(&T::on_frame), void (Component::*)()>;
    } else {
      return true;
    }
  }
  template <class T>
  static constexpr bool overrides_on_gui() {
    if constexpr (requires { &T::on_gui; }) {
      return !std::is_same_v<decltype(&T::on_gui), void (Component::*)()>;
    } else {
      return true;
    }
  }
  template <class T>
  static void mark_callbacks(T& component);

  World* world_;
  int scene_ = 0;  // handle of the scene the root belongs to
  bool active_self_ = true;
  bool active_in_hierarchy_ = false;  // set when the object enters the world
  bool destroy_pending_ = false;      // destroy() was called on this very object
  bool dying_ = false;                // being torn down now: nothing may bring it back to life
  bool in_world_ = false;             // false while a builder is still putting it together
  bool sweep_queued_ = false;         // its list of children holds destroyed ones to sweep out
  SceneObject* parent_ = nullptr;     // non-owning: the parent owns this object
  // The children are children_[first_child_...]: the places before were left by children
  // moved away from the front, swept once they are half the list, so moving every child of
  // a parent elsewhere one by one, front first, stays linear.
  std::vector<std::shared_ptr<SceneObject>> children_;
  std::size_t first_child_ = 0;
  std::span<const std::shared_ptr<SceneObject>> children() const {
    return {children_.data() + first_child_, children_.size() - first_child_};
  }
  std::vector<std::shared_ptr<Component>> components_;
};

// Base class of every behaviour. Callbacks default to nothing.
class Component : public std::enable_shared_from_this<Component> {
 public:
  Component() = default;
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  // The object this component is attached to.
  SceneObject& object() const;
  Transform& transform() const { return object().transform; }
  template <class T>
  Ref<T> get_component() const {
    return object().get_component<T>();
  }
  // This component as a Ref of its own type.
  template <class T>
  Ref<T> self() {
    return Ref<T>(std::static_pointer_cast<T>(shared_from_this()));
  }

  // The component's own switch; it runs only while enabled and its object is active.
  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  // Enabled, on an active object, and on_enabled has run.
  bool is_active_and_enabled() const { return live_; }

  // Runs `op` after `seconds` of game time (never while the time scale is 0). Keeps running
  // while the object is inactive; cancelled when it is destroyed or by cancel_invoke().
  void invoke(std::function<void()> op, float seconds);
  // Cancels every pending timed call of this component.
  void cancel_invoke();
  // Whether any timed call of this component is pending.
  bool is_invoking() const;

  // Starts a waiting routine on this component: it runs at once up to its first wait. It
  // stops when the object is deactivated or destroyed, or by stop_all_routines(). Inside a
  // builder it waits, and starts when its object goes live. On an inactive object, or one
  // being destroyed, nothing runs and the log says so.
  void start_routine(Routine routine);
  void stop_all_routines();

 protected:
  friend class World;
  // Lifecycle callbacks, in the order they first run:
  virtual void on_created() {}  // once, when the object is first live (created active, or activated)
  virtual void on_enabled() {}  // each time the component becomes live (enabled and object active)
  virtual void on_started() {}  // once, before the first on_frame, in the frame after it became live
  // The two per-frame callbacks. A class that does not override one is never put in that
  // walk, so components without per-frame work cost nothing per frame. Calling the base
  // class from an override is allowed and does nothing.
  virtual void on_frame() {}      // every frame while live, after on_started
  virtual void on_gui() {}        // every frame while live, after the routines
  virtual void on_disabled() {}   // each time it stops being live (disabled, deactivated, destroyed)
  virtual void on_destroyed() {}  // once, at the end of the frame its object was destroyed in
  // Physics events, delivered in the physics step while live:
  virtual void on_trigger_enter(SceneObject& /*other*/) {}  // another collider entered this trigger
  virtual void on_tap() {}                                  // a tap or click landed on this object's collider

 private:
  friend class SceneObject;
  friend class Scheduler;
  SceneObject* object_ = nullptr;  // non-owning: the object owns its components
  bool enabled_ = true;
  bool created_ = false;  // on_created has run
  bool live_ = false;     // on_enabled has run without a matching on_disabled
  bool started_ = false;
  bool start_queued_ = false;
  int frame_slot_ = -1;             // index in the world's on_frame walk, -1 when not in it
  int gui_slot_ = -1;               // index in the world's on_gui walk
  bool no_frame_callback_ = false;  // on_frame is not overridden
  bool no_gui_callback_ = false;    // on_gui is not overridden
  bool deferred_ = false;           // added by a builder to an object in the world: wakes when it returns
  unsigned invoke_epoch_ = 0;       // bumped by cancel_invoke(): older timed calls are dropped
  int pending_invokes_ = 0;
  std::vector<std::shared_ptr<detail::RoutineState>> routines_;
  std::vector<Routine> pending_routines_;  // started in a builder: they start when it goes live
};

template <class T>
void SceneObject::mark_callbacks(T& component) {
  Component& base = component;
  base.no_frame_callback_ = !overrides_on_frame<T>();
  base.no_gui_callback_ = !overrides_on_gui<T>();
}

// A named factory that builds an object tree; instantiate() builds a fresh copy.
struct Template {
  std::string name;
  // Builds the tree under `root`, which is created by instantiate() with the template's name.
  std::function<void(SceneObject& root)> build;

  explicit operator bool() const { return static_cast<bool>(build); }
};

// Creates an empty active object (a root of the active scene, or a child of `parent`).
Ref<SceneObject> create_object(const std::string& name, const Ref<SceneObject>& parent = {});
// Builds a copy of `templ` at a world position and rotation; fields are set before callbacks.
Ref<SceneObject> instantiate(const Template& templ, Vec3 position = {}, Quat rotation = {},
                             const Ref<SceneObject>& parent = {});
// Marks an object (and its children) for destruction at the end of the frame.
void destroy(const Ref<SceneObject>& object);
// Keeps an object's root alive across single scene loads.
void dont_destroy_on_load(const Ref<SceneObject>& object);
// The first active object with this name (scenes in load order, each depth first), or an
// empty Ref. Inactive objects, and everything under them, are not found. Inside a builder,
// the active objects it has made so far are found too.
Ref<SceneObject> find_object(const std::string& name);
// Every active object with this tag: scenes in load order, each depth first.
std::vector<Ref<SceneObject>> find_objects_with_tag(const std::string& tag);

}  // namespace fps
