#include "runtime/world.h"

#include <algorithm>
#include <utility>

#include "platform/log.h"
#include "runtime/scheduler.h"

namespace fps {
namespace {

constexpr int kKeptScene = 0;  // handle of the scene that holds objects kept across loads

// Where `object` stands in `list` from `first` on, looked for from both ends at once: an
// object moved away from either end of a long list is found at once.
std::vector<std::shared_ptr<SceneObject>>::iterator find_from_both_ends(std::vector<std::shared_ptr<SceneObject>>& list,
                                                                        std::size_t first, const SceneObject* object) {
  for (std::size_t front = first, back = list.size(); front < back;) {
    if (list[front].get() == object) return list.begin() + static_cast<std::ptrdiff_t>(front);
    --back;
    if (list[back].get() == object) return list.begin() + static_cast<std::ptrdiff_t>(back);
    ++front;
  }
  return list.end();
}

}  // namespace

// Objects made while a builder runs are put together without callbacks; they enter the
// world (and their components come alive) when the outermost builder returns.
class World::BuildScope {
 public:
  BuildScope(World& world, int scene_handle) : world_(world), previous_scene_(world.building_scene_) {
    ++world_.build_depth_;
    if (scene_handle >= 0) world_.building_scene_ = scene_handle;
  }
  ~BuildScope() {
    world_.building_scene_ = previous_scene_;
    if (--world_.build_depth_ > 0) return;
    world_.enter_world_together(std::exchange(world_.building_, {}));
  }
  BuildScope(const BuildScope&) = delete;
  BuildScope& operator=(const BuildScope&) = delete;

 private:
  World& world_;
  int previous_scene_;
};

World::World(Scheduler& scheduler) : scheduler_(scheduler) {
  scenes_.push_back(Scene{kKeptScene, "DontDestroyOnLoad", -1, {}});
  // Until a scene is loaded, objects go into an unnamed scene of their own.
  scenes_.push_back(Scene{next_scene_handle_, "", -1, {}});
  active_scene_ = next_scene_handle_++;
}

World::~World() { destroy_all(); }

// ---------------------------------------------------------------------------------------------
// Build list and scenes

void World::add_scene(std::string name, SceneBuilder builder) {
  build_list_.push_back(BuildEntry{std::move(name), std::move(builder)});
}

bool World::request_load(int build_index, LoadSceneMode mode) {
  if (build_index < 0 || build_index >= scene_count()) {
    log("Scene with build index " + std::to_string(build_index) + " is not in the build list");
    return false;
  }
  scene_requests_.push_back(SceneRequest{SceneRequest::Kind::Load, build_index, {}, mode});
  return true;
}

bool World::request_load(const std::string& name, LoadSceneMode mode) {
  for (int i = 0; i < scene_count(); ++i) {
    if (build_list_[i].name == name) return request_load(i, mode);
  }
  log("Scene '" + name + "' is not in the build list");
  return false;
}

void World::request_unload(const std::string& name) {
  scene_requests_.push_back(SceneRequest{SceneRequest::Kind::Unload, -1, name, LoadSceneMode::Single});
}

std::string World::active_scene_name() const {
  const Scene* scene = scene_by_handle(active_scene_);
  return scene != nullptr ? scene->name : std::string();
}

int World::active_scene_build_index() const {
  const Scene* scene = scene_by_handle(active_scene_);
  return scene != nullptr ? scene->build_index : -1;
}

bool World::is_scene_loaded(const std::string& name) const {
  return std::any_of(scenes_.begin() + 1, scenes_.end(), [&](const Scene& s) { return s.name == name; });
}

World::Scene* World::scene_by_handle(int handle) {
  for (auto& scene : scenes_) {
    if (scene.handle == handle) return &scene;
  }
  return nullptr;
}

const World::Scene* World::scene_by_handle(int handle) const {
  for (const auto& scene : scenes_) {
    if (scene.handle == handle) return &scene;
  }
  return nullptr;
}

bool World::is_closing(int scene_handle) const {
  const Scene* scene = scene_by_handle(scene_handle);
  return scene != nullptr && scene->closing;
}

World::Scene& World::target_scene_for_new_objects() {
  Scene* scene = scene_by_handle(building_scene_ >= 0 ? building_scene_ : active_scene_);
  FPS_ASSERT(scene != nullptr, "no scene to put a new object in");
  return *scene;
}

// ---------------------------------------------------------------------------------------------
// Objects

void World::add_root(Scene& scene, std::shared_ptr<SceneObject> object) {
  object->scene_ = scene.handle;
  object->parent_ = nullptr;
  scene.roots.push_back(std::move(object));
}

std::shared_ptr<SceneObject> World::detach_root(SceneObject& object) {
  std::shared_ptr<SceneObject> keep = object.shared_from_this();
  if (object.parent_ != nullptr) {
    remove_child(*object.parent_, object);
    object.parent_ = nullptr;
  } else {
    remove_root(object);
  }
  return keep;
}

void World::remove_child(SceneObject& parent, const SceneObject& child) {
  auto& list = parent.children_;
  auto it = find_from_both_ends(list, parent.first_child_, &child);
  if (it == list.end()) return;
  auto at = static_cast<std::size_t>(it - list.begin());
  if (at + 1 == list.size()) {
    list.pop_back();
  } else if (at == parent.first_child_) {
    it->reset();
    ++parent.first_child_;
  } else {
    list.erase(it);
  }
  if (parent.first_child_ == list.size()) {
    list.clear();
    parent.first_child_ = 0;
  } else if (parent.first_child_ * 2 >= list.size()) {
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(parent.first_child_));
    parent.first_child_ = 0;
  }
}

void World::remove_root(const SceneObject& object) {
  if (Scene* scene = scene_by_handle(object.scene_)) {
    auto it = find_from_both_ends(scene->roots, 0, &object);
    if (it != scene->roots.end()) scene->roots.erase(it);
  }
}

Ref<SceneObject> World::create_object(const std::string& name, SceneObject* parent) {
  auto object = std::make_shared<SceneObject>(*this, name);
  if (parent != nullptr) {
    object->parent_ = parent;
    object->scene_ = parent->scene_;
    parent->children_.push_back(object);
  } else {
    add_root(target_scene_for_new_objects(), object);
  }
  if ((parent != nullptr && parent->dying_) || is_closing(object->scene_)) {
    // Made under a dying parent, or in a scene being torn down: it goes with them and never
    // comes alive, so it gets no callbacks (and cannot make a replacement of its own).
    object->dying_ = true;
    object->destroy_pending_ = true;
    if (Scene* scene = scene_by_handle(object->scene_); parent == nullptr && scene != nullptr) scene->lost_roots = true;
  } else if (build_depth_ > 0) {
    // Part of a tree being built: it enters the world with its root.
    if (parent == nullptr || parent->in_world_) building_.push_back(Built{object, nullptr, {}});
  } else {
    enter_world(*object);
  }
  return Ref<SceneObject>(object);
}

Ref<SceneObject> World::instantiate(const Template& templ, Vec3 position, Quat rotation, SceneObject* parent) {
  FPS_ASSERT(static_cast<bool>(templ.build), "instantiate() of a template without a builder");
  BuildScope scope(*this, -1);
  Ref<SceneObject> root = create_object(templ.name, parent);
  root->transform.set_position(position);
  root->transform.set_rotation(rotation);
  templ.build(*root);
  return root;
}

template <class Fn>
void World::for_subtree(SceneObject& root, Fn&& fn) {
  std::vector<SceneObject*> stack{&root};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    fn(*o);
    auto children = o->children();
    for (auto child = children.rbegin(); child != children.rend(); ++child) stack.push_back(child->get());
  }
}

void World::enter_world(SceneObject& object) {
  for_subtree(object, [](SceneObject& o) { o.in_world_ = true; });
  refresh(object);
}

void World::enter_world_together(std::vector<Built> built) {
  // First every tree is in the world with its active flags, before any callback runs, so
  // that each on_created finds every object the builder made.
  for (Built& b : built) {
    if (b.root && !b.root->dying_) for_subtree(*b.root, [](SceneObject& o) { o.in_world_ = true; });
  }
  for (Built& b : built) {
    if (!b.root || b.root->dying_) continue;
    for_subtree(*b.root, [](SceneObject& o) {
      bool parent_live = o.parent_ == nullptr || o.parent_->active_in_hierarchy_;
      o.active_in_hierarchy_ = parent_live && o.in_world_ && !o.dying_ && o.active_self_;
    });
  }
  // Then the callbacks, in the order things were made.
  for (Built& b : built) {
    if (b.root) {
      if (b.root->in_world_ && !b.root->dying_) refresh(*b.root);
      continue;
    }
    Component& c = *b.component;
    c.deferred_ = false;
    std::shared_ptr<SceneObject> owner = b.owner.lock();
    if (!owner || c.object_ != owner.get() || !owner->in_world_) continue;
    refresh_component(c, owner->active_in_hierarchy_);
    if (owner->active_in_hierarchy_) start_pending_routines(c);
  }
}

void World::destroy(SceneObject& object) {
  // Only the object itself is marked: a child moved away before the end of the frame lives on.
  if (object.destroy_pending_ || object.dying_) return;
  object.destroy_pending_ = true;
  destroy_queue_.push_back(object.shared_from_this());
}

void World::keep_across_loads(SceneObject& object) {
  SceneObject* root = &object;
  while (root->parent_ != nullptr) root = root->parent_;
  if (root->scene_ == kKeptScene) return;
  if (root->dying_) {
    log("Object '" + object.name + "' cannot be kept across loads: it is being destroyed");
    return;
  }
  std::shared_ptr<SceneObject> keep = detach_root(*root);
  add_root(scenes_[0], keep);
  for_subtree(*root, [](SceneObject& o) { o.scene_ = kKeptScene; });
}

template <class Visit>
void World::visit_active_objects(Visit&& visit) const {
  std::vector<SceneObject*> stack;
  for (auto it = scenes_.rbegin(); it != scenes_.rend(); ++it) {
    for (auto root = it->roots.rbegin(); root != it->roots.rend(); ++root) stack.push_back(root->get());
  }
  // Depth first, scenes and roots in order (the stack holds them reversed). An inactive
  // object hides its children too. While a builder runs, what it made so far counts by its
  // own flags (only visible parents are walked into).
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    bool visible = o->in_world_ ? o->active_in_hierarchy_ : build_depth_ > 0 && o->active_self_ && !o->dying_;
    if (!visible) continue;
    if (!visit(*o)) return;
    auto children = o->children();
    for (auto child = children.rbegin(); child != children.rend(); ++child) stack.push_back(child->get());
  }
}

Ref<SceneObject> World::find_object(const std::string& name) const {
  Ref<SceneObject> found;
  visit_active_objects([&](SceneObject& o) {
    if (o.name == name) found = o.ref();
    return !found;
  });
  return found;
}

std::vector<Ref<SceneObject>> World::find_objects_with_tag(const std::string& tag) const {
  std::vector<Ref<SceneObject>> found;
  visit_active_objects([&](SceneObject& o) {
    if (o.tag == tag) found.push_back(o.ref());
    return true;
  });
  return found;
}

std::vector<Ref<SceneObject>> World::roots() const {
  std::vector<Ref<SceneObject>> all;
  for (const auto& scene : scenes_) {
    for (const auto& root : scene.roots) all.push_back(Ref<SceneObject>(root));
  }
  return all;
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void World::on_component_attached(SceneObject& object, Component& component) {
  if (!object.in_world_) return;  // it wakes with its tree
  if (build_depth_ > 0 && !object.dying_) {
    // Added by a builder to an object already in the world: it wakes when the builder
    // returns, like the objects the builder makes, so its fields are set by then.
    component.deferred_ = true;
    building_.push_back(Built{nullptr, component.shared_from_this(), object.weak_from_this()});
    return;
  }
  refresh_component(component, object.active_in_hierarchy_);
}

void World::on_active_changed(SceneObject& object) {
  if (object.in_world_) refresh(object);
}

void World::on_enabled_changed(Component& component) {
  SceneObject& object = component.object();
  if (object.in_world_) refresh_component(component, object.active_in_hierarchy_);
}

void World::on_parent_changed(SceneObject& object, SceneObject* old_parent, SceneObject* new_parent) {
  std::shared_ptr<SceneObject> keep = object.shared_from_this();
  if (old_parent != nullptr) {
    remove_child(*old_parent, object);
  } else {
    remove_root(object);
  }
  int scene_handle = object.scene_;
  if (new_parent != nullptr) {
    object.parent_ = new_parent;
    new_parent->children_.push_back(keep);
    scene_handle = new_parent->scene_;
  } else {
    Scene* scene = scene_by_handle(object.scene_);
    if (scene == nullptr) scene = &target_scene_for_new_objects();
    add_root(*scene, keep);
    scene_handle = scene->handle;
  }
  for_subtree(object, [&](SceneObject& o) { o.scene_ = scene_handle; });
  if (object.in_world_) {
    refresh(object);
  } else if (new_parent == nullptr || new_parent->in_world_) {
    // Built as part of another tree and moved out of it: it enters the world on its own.
    if (build_depth_ > 0) {
      building_.push_back(Built{keep, nullptr, {}});
    } else {
      enter_world(object);
    }
  }
}

void World::refresh(SceneObject& object) {
  bool parent_live = object.parent_ == nullptr || object.parent_->active_in_hierarchy_;
  bool live = object.in_world_ && !object.dying_ && object.active_self_ && parent_live;
  bool was_live = object.active_in_hierarchy_;
  object.active_in_hierarchy_ = live;
  // Snapshots: callbacks may add components or children, or move things around.
  std::vector<std::shared_ptr<Component>> components = object.components_;
  for (auto& c : components) {
    if (c->object_ != &object) continue;
    refresh_component(*c, object.active_in_hierarchy_);
    if (object.active_in_hierarchy_ && !c->deferred_) start_pending_routines(*c);
  }
  if (was_live && !object.active_in_hierarchy_) {
    for (auto& c : components) scheduler_.stop_routines(*c);
  }
  auto live_children = object.children();
  std::vector<std::shared_ptr<SceneObject>> children(live_children.begin(), live_children.end());
  for (auto& child : children) {
    if (child->parent_ == &object) refresh(*child);
  }
}

void World::refresh_component(Component& c, bool object_live) {
  if (c.deferred_) return;  // wakes when its builder returns
  if (object_live && !c.created_ && !c.object().dying_) {
    c.created_ = true;
    c.on_created();
  }
  // on_created may have changed the object or the switch: decide on the state as it is now.
  const SceneObject& o = c.object();
  bool should_be_live = c.enabled_ && o.active_in_hierarchy_ && o.in_world_ && !o.dying_;
  if (should_be_live && !c.live_) {
    make_live(c);
  } else if (!should_be_live && c.live_) {
    make_not_live(c);
  }
}

void World::make_live(Component& c) {
  c.live_ = true;
  if (c.started_) {
    add_to_walks(c);
  } else if (!c.start_queued_) {
    c.start_queued_ = true;
    start_queue_.push_back(StartEntry{c.weak_from_this(), scheduler_.clock().frame});
  }
  c.on_enabled();
}

void World::make_not_live(Component& c) {
  c.live_ = false;
  remove_from_walks(c);
  c.on_disabled();
}

void World::start_routine(Component& c, Routine routine) {
  SceneObject& o = c.object();
  if (o.dying_) {
    log("Routine not started: object '" + o.name + "' is being destroyed");
  } else if (!o.in_world_ || c.deferred_) {
    c.pending_routines_.push_back(std::move(routine));  // a builder is putting it together
  } else if (!o.active_in_hierarchy_) {
    log("Routine not started: object '" + o.name + "' is inactive");
  } else {
    scheduler_.start(c, std::move(routine));
  }
}

void World::start_pending_routines(Component& c) {
  if (c.pending_routines_.empty()) return;
  auto routines = std::exchange(c.pending_routines_, {});
  for (Routine& routine : routines) start_routine(c, std::move(routine));
}

void World::add_to_walks(Component& c) {
  if (!c.no_frame_callback_) frame_walk_.add(&c, &c.frame_slot_);
  if (!c.no_gui_callback_) gui_walk_.add(&c, &c.gui_slot_);
}

void World::remove_from_walks(Component& c) {
  frame_walk_.remove(&c.frame_slot_);
  gui_walk_.remove(&c.gui_slot_);
}

std::size_t World::frame_list_size() const { return frame_walk_.size(); }

// ---------------------------------------------------------------------------------------------
// Frame phases

void World::run_starts() {
  // Only what became live in an earlier frame starts now: something made in this frame's
  // queue phase, or by an on_started, waits for the next frame.
  auto queue = std::move(start_queue_);
  start_queue_.clear();
  const long frame = scheduler_.clock().frame;
  for (auto& entry : queue) {
    if (entry.frame >= frame) {
      start_queue_.push_back(std::move(entry));
      continue;
    }
    std::shared_ptr<Component> c = entry.component.lock();
    if (!c) continue;
    c->start_queued_ = false;
    if (!c->live_ || c->started_) continue;  // disabled meanwhile: queued again when enabled
    c->started_ = true;
    c->on_started();
    if (c->live_) add_to_walks(*c);
  }
}

void World::run_frame_callbacks() {
  frame_walk_.walk([](Component& c) { c.on_frame(); });
}

void World::run_gui_callbacks() {
  gui_walk_.walk([](Component& c) { c.on_gui(); });
}

void World::deliver(const Ref<SceneObject>& target, const Ref<SceneObject>& other, bool needs_other,
                    const std::function<void(Component&, SceneObject*)>& fn) {
  std::shared_ptr<SceneObject> object = target.weak().lock();
  std::shared_ptr<SceneObject> partner = other.weak().lock();
  if (needs_other && !partner) return;
  auto gone = [&] { return object->destroy_pending() || (partner && partner->destroy_pending()); };
  if (!object || gone()) return;
  // A snapshot: a callback may add or remove components.
  std::vector<std::shared_ptr<Component>> components = object->components_;
  for (auto& c : components) {
    if (gone()) return;
    if (c->live_ && c->object_ == object.get()) fn(*c, partner.get());
  }
}

void World::deliver_trigger_enter(const Ref<SceneObject>& trigger, const Ref<SceneObject>& other) {
  deliver(trigger, other, true, [](Component& c, SceneObject* partner) { c.on_trigger_enter(*partner); });
}

void World::deliver_tap(const Ref<SceneObject>& target) {
  deliver(target, {}, false, [](Component& c, SceneObject*) { c.on_tap(); });
}

void World::end_of_frame() {
  run_destroy_queue();
  auto requests = std::move(scene_requests_);
  scene_requests_.clear();
  for (const SceneRequest& request : requests) {
    if (request.kind == SceneRequest::Kind::Load) {
      load_scene_now(request.build_index, request.mode);
    } else {
      auto it =
          std::find_if(scenes_.begin() + 1, scenes_.end(), [&](const Scene& s) { return s.name == request.name; });
      if (it == scenes_.end()) {
        log("Scene '" + request.name + "' is not loaded");
        continue;
      }
      log("scene: unload \"" + request.name + "\"");
      unload_scene_now(*it);
    }
    run_destroy_queue();  // objects destroyed by the callbacks of the scene just built
  }
}

void World::run_destroy_queue() {
  // on_disabled / on_destroyed may destroy further objects: they go in this same pass.
  while (!destroy_queue_.empty()) {
    auto batch = std::move(destroy_queue_);
    destroy_queue_.clear();
    for (auto& object : batch) {
      if (object->in_world_ && !object->dying_) finish_destroy(*object);
    }
    // Once per batch: a scene may hold many roots, a parent many children.
    drop_dead_roots();
    sweep_dead_children();
  }
}

void World::finish_destroy(SceneObject& object) {
  // Collect the subtree first and mark it dying: nothing the callbacks below do (activate,
  // re-parent, start routines) can bring any of it back to life.
  std::vector<std::shared_ptr<SceneObject>> subtree;
  for_subtree(object, [&](SceneObject& o) { subtree.push_back(o.shared_from_this()); });
  for (auto& o : subtree) {
    o->dying_ = true;
    o->destroy_pending_ = true;
    o->active_in_hierarchy_ = false;
  }
  auto shut_down = [this](Component& c) {
    c.pending_routines_.clear();
    scheduler_.stop_routines(c);
    scheduler_.cancel_timed_calls(c);
    if (c.live_) make_not_live(c);
  };
  for (auto& o : subtree) {
    std::vector<std::shared_ptr<Component>> components = o->components_;
    for (auto& c : components) shut_down(*c);
  }
  for (auto& o : subtree) {
    std::vector<std::shared_ptr<Component>> components = o->components_;
    for (auto& c : components) {
      if (c->created_) c->on_destroyed();
      shut_down(*c);  // anything the callback started dies with the object too
    }
  }
  for (auto& o : subtree) o->in_world_ = false;
  // The object leaves its parent's list in one sweep with its siblings after this pass (a
  // root leaves its scene likewise), so destroying many children of one parent stays linear.
  if (SceneObject* parent = object.parent_; parent != nullptr && !parent->sweep_queued_) {
    parent->sweep_queued_ = true;
    sweep_parents_.push_back(parent->shared_from_this());
  } else if (parent == nullptr) {
    // Only the scenes that lost a root are swept: destroying one object of many scenes
    // looks at the roots of its own.
    if (Scene* scene = scene_by_handle(object.scene_)) scene->lost_roots = true;
  }
  // The last owners are the locals here: every Ref to the subtree is empty from now on.
  // Objects a callback made under a dying parent never entered the world and go with it.
  for (auto& o : subtree) {
    o->children_.clear();
    o->first_child_ = 0;
    o->components_.clear();
  }
}

void World::drop_dead_roots() {
  for (auto& scene : scenes_) {
    if (!std::exchange(scene.lost_roots, false)) continue;
    std::erase_if(scene.roots, [](const std::shared_ptr<SceneObject>& o) { return o->dying_; });
  }
}

void World::sweep_dead_children() {
  auto parents = std::exchange(sweep_parents_, {});
  for (auto& parent : parents) {
    parent->sweep_queued_ = false;
    parent->children_.erase(parent->children_.begin(),
                            parent->children_.begin() + static_cast<std::ptrdiff_t>(parent->first_child_));
    parent->first_child_ = 0;
    std::erase_if(parent->children_, [](const std::shared_ptr<SceneObject>& child) {
      if (!child->dying_ || child->in_world_) return false;
      child->parent_ = nullptr;
      return true;
    });
  }
}

void World::tear_down(const std::vector<int>& scene_handles) {
  for (int handle : scene_handles) {
    if (Scene* scene = scene_by_handle(handle)) scene->closing = true;
  }
  // Each pass destroys what is alive in these scenes. What callbacks make in them meanwhile
  // is born dying and gets no callbacks, so the passes end once nothing alive is left, even
  // when every on_destroyed makes a replacement.
  bool destroyed_any = true;
  while (destroyed_any) {
    destroyed_any = false;
    for (int handle : scene_handles) {
      Scene* scene = scene_by_handle(handle);
      if (scene == nullptr) continue;
      // A snapshot: callbacks may add roots or move objects to the top. The roots stay in
      // the scene until their turn, so they can still be found.
      std::vector<std::shared_ptr<SceneObject>> roots = scene->roots;
      for (auto& root : roots) {
        // Moved meanwhile under another object, it goes (or stays) with that one.
        if (!root->in_world_ || root->dying_ || root->parent_ != nullptr || root->scene_ != handle) continue;
        finish_destroy(*root);
        destroyed_any = true;
      }
    }
    drop_dead_roots();
    sweep_dead_children();
  }
  for (int handle : scene_handles) {
    if (Scene* scene = scene_by_handle(handle)) scene->closing = false;
  }
}

void World::unload_scene_now(Scene& scene) {
  int handle = scene.handle;
  tear_down({handle});
  std::erase_if(scenes_, [&](const Scene& s) { return s.handle == handle; });
  if (active_scene_ == handle) {
    // The active scene went away: the oldest loaded scene takes over, or an unnamed one.
    if (scenes_.size() > 1) {
      active_scene_ = scenes_[1].handle;
    } else {
      scenes_.push_back(Scene{next_scene_handle_, "", -1, {}});
      active_scene_ = next_scene_handle_++;
    }
  }
}

void World::load_scene_now(int build_index, LoadSceneMode mode) {
  const std::string name = build_list_[static_cast<std::size_t>(build_index)].name;
  log("scene: load \"" + name + "\" " + std::to_string(build_index) +
      (mode == LoadSceneMode::Single ? " single" : " additive"));
  if (mode == LoadSceneMode::Single) {
    std::vector<int> loaded;
    for (std::size_t i = 1; i < scenes_.size(); ++i) loaded.push_back(scenes_[i].handle);
    tear_down(loaded);
    scenes_.resize(1);
  }
  int handle = next_scene_handle_++;
  scenes_.push_back(Scene{handle, name, build_index, {}});
  if (mode == LoadSceneMode::Single) active_scene_ = handle;
  // A copy: a builder may add scenes to the build list.
  SceneBuilder builder = build_list_[static_cast<std::size_t>(build_index)].builder;
  BuildScope scope(*this, handle);
  if (builder) builder();
}

void World::destroy_all() {
  destroy_queue_.clear();
  scene_requests_.clear();
  // The loaded scenes first, then what was kept across loads.
  std::vector<int> all;
  for (std::size_t i = 1; i < scenes_.size(); ++i) all.push_back(scenes_[i].handle);
  all.push_back(kKeptScene);
  tear_down(all);
  destroy_queue_.clear();
  scene_requests_.clear();
  start_queue_.clear();
  frame_walk_.clear();
  gui_walk_.clear();
}

// ---------------------------------------------------------------------------------------------
// SceneObject and Component members that need the world

SceneObject::SceneObject(World& world, std::string object_name) : name(std::move(object_name)), world_(&world) {}

SceneObject::~SceneObject() = default;

bool SceneObject::destroy_pending() const {
  for (const SceneObject* o = this; o != nullptr; o = o->parent_) {
    if (o->destroy_pending_ || o->dying_) return true;
  }
  return false;
}

void SceneObject::set_active(bool active) {
  if (active_self_ == active) return;
  active_self_ = active;
  world_->on_active_changed(*this);
}

void SceneObject::attach(std::shared_ptr<Component> component) {
  FPS_ASSERT(component->object_ == nullptr, "a component belongs to one object");
  component->object_ = this;
  components_.push_back(component);
  world_->on_component_attached(*this, *component);
}

std::vector<Ref<Component>> SceneObject::components() const {
  std::vector<Ref<Component>> all;
  for (const auto& c : components_) all.push_back(Ref<Component>(c));
  return all;
}

Ref<SceneObject> SceneObject::parent() const { return parent_ != nullptr ? parent_->ref() : Ref<SceneObject>(); }

void SceneObject::set_parent(const Ref<SceneObject>& new_parent) {
  SceneObject* target = new_parent.get();
  if (target == parent_) return;
  if (dying_ || (target != nullptr && target->dying_)) {
    // A tree being torn down keeps its shape: it goes as a whole.
    log("Object '" + name + "' cannot move: " + (dying_ ? name : target->name) + " is being destroyed");
    return;
  }
  for (SceneObject* p = target; p != nullptr; p = p->parent_) {
    FPS_ASSERT(p != this, "an object cannot become a child of itself or its descendants");
  }
  SceneObject* old = parent_;
  parent_ = nullptr;
  world_->on_parent_changed(*this, old, target);
}

Ref<SceneObject> SceneObject::child(int index) const {
  if (index < 0 || index >= child_count()) return {};
  return Ref<SceneObject>(children_[first_child_ + static_cast<std::size_t>(index)]);
}

Ref<SceneObject> SceneObject::find_child(const std::string& child_name) const {
  for (const auto& c : children()) {
    if (c->name == child_name) return Ref<SceneObject>(c);
  }
  return {};
}

Component::~Component() = default;

SceneObject& Component::object() const {
  FPS_ASSERT(object_ != nullptr, "component used before it was added to an object");
  return *object_;
}

void Component::set_enabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (object_ != nullptr) object_->world().on_enabled_changed(*this);
}

}  // namespace fps
