#pragma once
// The world: every scene and its objects, the lifecycle of components, the lists the frame
// loop walks, and the deferred work (destroys, scene loads) done at the end of a frame.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/routines.h"
#include "platform/scenes.h"
#include "runtime/walk_list.h"

namespace fps {

class Scheduler;

// A scene builder: creates the scene's objects (through create_object / instantiate).
using SceneBuilder = std::function<void()>;

class World {
 public:
  explicit World(Scheduler& scheduler);
  ~World();

  Scheduler& scheduler() { return scheduler_; }

  // --- build list and scenes
  // Appends a scene to the build list; its index is its position.
  void add_scene(std::string name, SceneBuilder builder);
  int scene_count() const { return static_cast<int>(build_list_.size()); }
  // Queues a load for the end of the frame; returns false (and logs) for an unknown scene.
  bool request_load(int build_index, LoadSceneMode mode);
  bool request_load(const std::string& name, LoadSceneMode mode);
  void request_unload(const std::string& name);
  std::string active_scene_name() const;
  int active_scene_build_index() const;
  bool is_scene_loaded(const std::string& name) const;

  // --- objects
  Ref<SceneObject> create_object(const std::string& name, SceneObject* parent);
  Ref<SceneObject> instantiate(const Template& templ, Vec3 position, Quat rotation, SceneObject* parent);
  void destroy(SceneObject& object);
  void keep_across_loads(SceneObject& object);
  Ref<SceneObject> find_object(const std::string& name) const;
  std::vector<Ref<SceneObject>> find_objects_with_tag(const std::string& tag) const;
  // Every root object of every loaded scene, the kept ones first.
  std::vector<Ref<SceneObject>> roots() const;
  // An object's parent, or nullptr for a root, without a Ref: walks up the tree that run
  // for many objects every frame (colliders following their objects) touch no reference count.
  static const SceneObject* parent_of(const SceneObject& object) { return object.parent_; }

  // --- lifecycle hooks called by SceneObject and Component
  void on_component_attached(SceneObject& object, Component& component);
  void on_active_changed(SceneObject& object);
  void on_enabled_changed(Component& component);
  void on_parent_changed(SceneObject& object, SceneObject* old_parent, SceneObject* new_parent);
  // Starts a routine now, or when the component goes live if a builder is still putting it
  // together; refuses (and logs) on an inactive or dying object.
  void start_routine(Component& component, Routine routine);

  // --- frame phases, in the order the frame loop calls them
  void run_starts();           // on_started for components that became live before this frame
  void run_frame_callbacks();  // on_frame for every live, started component
  void run_gui_callbacks();    // on_gui, likewise
  void end_of_frame();         // deferred destroys, then scene loads and unloads
  // --- what a physics backend delivers, from its step (see Runtime::add_physics_step)
  // on_trigger_enter(other) for every live component of `trigger`, in component order. A
  // contact is dropped when either object is empty or marked for destruction, and delivery
  // stops as soon as a callback marks one of them.
  void deliver_trigger_enter(const Ref<SceneObject>& trigger, const Ref<SceneObject>& other);
  // on_tap() for every live component of `target`, likewise.
  void deliver_tap(const Ref<SceneObject>& target);

  // Destroys everything at once, the objects kept across loads too (the runtime is
  // shutting down). What callbacks make meanwhile goes with it.
  void destroy_all();

  // How many components the on_frame walk holds (for tests of the bookkeeping).
  std::size_t frame_list_size() const;

 private:
  struct Scene {
    int handle = 0;
    std::string name;
    int build_index = -1;
    std::vector<std::shared_ptr<SceneObject>> roots;
    bool closing = false;     // being torn down: what is made in it now is born dying
    bool lost_roots = false;  // dying roots wait in `roots` for drop_dead_roots
  };
  struct SceneRequest {
    enum class Kind { Load, Unload } kind;
    int build_index = -1;
    std::string name;
    LoadSceneMode mode = LoadSceneMode::Single;
  };
  struct BuildEntry {
    std::string name;
    SceneBuilder builder;
  };
  // Objects made inside a builder enter the world when the outermost builder returns.
  class BuildScope;
  // Made inside a builder, in the order made: a tree's root, or a component added to an
  // object that was already in the world.
  struct Built {
    std::shared_ptr<SceneObject> root;
    std::shared_ptr<Component> component;
    std::weak_ptr<SceneObject> owner;  // the component's object
  };

  // Calls fn(object) for `root` and everything under it, parents before their children.
  template <class Fn>
  static void for_subtree(SceneObject& root, Fn&& fn);
  // Calls visit(object) for every active object until it returns false.
  template <class Visit>
  void visit_active_objects(Visit&& visit) const;
  Scene* scene_by_handle(int handle);
  const Scene* scene_by_handle(int handle) const;
  Scene& target_scene_for_new_objects();
  void add_root(Scene& scene, std::shared_ptr<SceneObject> object);
  std::shared_ptr<SceneObject> detach_root(SceneObject& object);
  // Takes a child out of its parent's list, or a root out of its scene's, keeping the order
  // of the others.
  static void remove_child(SceneObject& parent, const SceneObject& child);
  void remove_root(const SceneObject& object);
  bool is_closing(int scene_handle) const;
  void enter_world(SceneObject& object);
  void enter_world_together(std::vector<Built> built);
  void refresh(SceneObject& object);
  void start_pending_routines(Component& component);
  void refresh_component(Component& component, bool object_live);
  void make_live(Component& component);
  void make_not_live(Component& component);
  void add_to_walks(Component& component);
  void remove_from_walks(Component& component);
  void finish_destroy(SceneObject& object);
  void run_destroy_queue();
  void drop_dead_roots();
  void sweep_dead_children();
  // Destroys every object of these scenes, however often callbacks make new ones.
  void tear_down(const std::vector<int>& scene_handles);
  void unload_scene_now(Scene& scene);
  void load_scene_now(int build_index, LoadSceneMode mode);
  // Calls fn(component, other) for the live components of `target` while neither object
  // is gone or going.
  void deliver(const Ref<SceneObject>& target, const Ref<SceneObject>& other, bool needs_other,
               const std::function<void(Component&, SceneObject*)>& fn);

  Scheduler& scheduler_;
  std::vector<BuildEntry> build_list_;
  std::vector<Scene> scenes_;  // scenes_[0] is the kept-across-loads scene
  int next_scene_handle_ = 1;
  int active_scene_ = 0;
  int build_depth_ = 0;
  std::vector<Built> building_;  // what the current builder made, waiting to enter the world
  int building_scene_ = -1;      // handle of the scene a scene builder is filling, -1 when none

  struct StartEntry {
    std::weak_ptr<Component> component;
    long frame;  // the frame it became live in; it starts in a later one
  };
  std::vector<StartEntry> start_queue_;
  WalkList frame_walk_;  // live, started components with an on_frame
  WalkList gui_walk_;    // live, started components with an on_gui

  std::vector<std::shared_ptr<SceneObject>> destroy_queue_;
  // Parents that lost children in this destroy pass: their lists are swept once, after it.
  std::vector<std::shared_ptr<SceneObject>> sweep_parents_;
  std::vector<SceneRequest> scene_requests_;
};

// The world of the running runtime.
World& current_world();

}  // namespace fps
