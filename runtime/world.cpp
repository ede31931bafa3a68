#include "runtime/world.h"

#include <algorithm>

#include "platform/log.h"
#include "runtime/scheduler.h"

namespace fps {
namespace {

constexpr int kKeptScene = 0;  // handle of the scene that holds objects kept across loads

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
    auto built = std::move(world_.building_);
    world_.building_.clear();
    for (auto& root : built) world_.enter_world(*root);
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
  return std::any_of(scenes_.begin() + 1, scenes_.end(),
                     [&](const Scene& s) { return s.name == name; });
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
    auto& siblings = object.parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
    object.parent_ = nullptr;
  } else if (Scene* scene = scene_by_handle(object.scene_)) {
    scene->roots.erase(std::remove(scene->roots.begin(), scene->roots.end(), keep),
                       scene->roots.end());
  }
  return keep;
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
  if (build_depth_ > 0) {
    // Part of a tree being built: it enters the world with its root.
    if (parent == nullptr || parent->in_world_) building_.push_back(object);
  } else {
    enter_world(*object);
  }
  return Ref<SceneObject>(object);
}

Ref<SceneObject> World::instantiate(const Template& templ, Vec3 position, Quat rotation,
                                    SceneObject* parent) {
  FPS_ASSERT(static_cast<bool>(templ.build), "instantiate() of a template without a builder");
  BuildScope scope(*this, -1);
  Ref<SceneObject> root = create_object(templ.name, parent);
  root->transform.set_position(position);
  root->transform.set_rotation(rotation);
  templ.build(*root);
  return root;
}

void World::enter_world(SceneObject& object) {
  std::vector<SceneObject*> stack{&object};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    o->in_world_ = true;
    for (auto& child : o->children_) stack.push_back(child.get());
  }
  refresh(object);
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
  std::shared_ptr<SceneObject> keep = detach_root(*root);
  add_root(scenes_[0], keep);
  std::vector<SceneObject*> stack{root};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    o->scene_ = kKeptScene;
    for (auto& child : o->children_) stack.push_back(child.get());
  }
}

template <class Visit>
void World::visit_active_objects(Visit&& visit) const {
  std::vector<SceneObject*> stack;
  for (auto it = scenes_.rbegin(); it != scenes_.rend(); ++it) {
    for (auto root = it->roots.rbegin(); root != it->roots.rend(); ++root) stack.push_back(root->get());
  }
  // Depth first, scenes and roots in order (the stack holds them reversed). An inactive
  // object hides its children too.
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    if (!o->active_in_hierarchy_) continue;
    if (!visit(*o)) return;
    for (auto child = o->children_.rbegin(); child != o->children_.rend(); ++child) {
      stack.push_back(child->get());
    }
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
  if (object.in_world_) refresh_component(component, object.active_in_hierarchy_);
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
    auto& siblings = old_parent->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
  } else if (Scene* scene = scene_by_handle(object.scene_)) {
    scene->roots.erase(std::remove(scene->roots.begin(), scene->roots.end(), keep), scene->roots.end());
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
  std::vector<SceneObject*> stack{&object};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    o->scene_ = scene_handle;
    for (auto& child : o->children_) stack.push_back(child.get());
  }
  if (object.in_world_) {
    refresh(object);
  } else if (new_parent == nullptr || new_parent->in_world_) {
    // Built as part of another tree and moved out of it: it enters the world on its own.
    if (build_depth_ > 0) {
      building_.push_back(keep);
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
  }
  if (was_live && !object.active_in_hierarchy_) {
    for (auto& c : components) scheduler_.stop_routines(*c);
  }
  std::vector<std::shared_ptr<SceneObject>> children = object.children_;
  for (auto& child : children) {
    if (child->parent_ == &object) refresh(*child);
  }
}

void World::refresh_component(Component& c, bool object_live) {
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

void World::stop_routines_of(Component& component) { scheduler_.stop_routines(component); }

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
  frame_walk_.walk([this](Component& c) {
    c.on_frame();
    if (c.no_frame_callback_) frame_walk_.remove(&c.frame_slot_);
  });
}

void World::run_gui_callbacks() {
  gui_walk_.walk([this](Component& c) {
    c.on_gui();
    if (c.no_gui_callback_) gui_walk_.remove(&c.gui_slot_);
  });
}

void World::for_each_live_component(SceneObject& object, const std::function<void(Component&)>& fn) {
  std::vector<std::shared_ptr<Component>> components = object.components_;
  for (auto& c : components) {
    if (c->live_) fn(*c);
  }
}

void World::end_of_frame() {
  auto run_destroys = [this] {
    // on_disabled / on_destroyed may destroy further objects: they go in this same pass.
    while (!destroy_queue_.empty()) {
      auto batch = std::move(destroy_queue_);
      destroy_queue_.clear();
      for (auto& object : batch) {
        if (object->in_world_ && !object->dying_) finish_destroy(*object, /*detach_from_scene=*/false);
      }
      drop_dead_roots();  // once per batch: a scene may hold many roots
    }
  };
  run_destroys();
  auto requests = std::move(scene_requests_);
  scene_requests_.clear();
  for (const SceneRequest& request : requests) {
    if (request.kind == SceneRequest::Kind::Load) {
      load_scene_now(request.build_index, request.mode);
    } else {
      auto it = std::find_if(scenes_.begin() + 1, scenes_.end(),
                             [&](const Scene& s) { return s.name == request.name; });
      if (it == scenes_.end()) {
        log("Scene '" + request.name + "' is not loaded");
        continue;
      }
      unload_scene_now(*it);
    }
    run_destroys();  // objects destroyed by the callbacks of the scene just built
  }
}

void World::finish_destroy(SceneObject& object, bool detach_from_scene) {
  // Collect the subtree first and mark it dying: nothing the callbacks below do (activate,
  // re-parent, start routines) can bring any of it back to life.
  std::vector<std::shared_ptr<SceneObject>> subtree;
  std::vector<SceneObject*> stack{&object};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    subtree.push_back(o->shared_from_this());
    for (auto child = o->children_.rbegin(); child != o->children_.rend(); ++child) {
      stack.push_back(child->get());
    }
  }
  for (auto& o : subtree) {
    o->dying_ = true;
    o->destroy_pending_ = true;
    o->active_in_hierarchy_ = false;
  }
  auto shut_down = [this](Component& c) {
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
  if (object.parent_ != nullptr || detach_from_scene) detach_root(object);
  // The last owners are the locals here: every Ref to the subtree is empty from now on.
  // Objects a callback made under a dying parent never entered the world and go with it.
  for (auto& o : subtree) {
    o->children_.clear();
    o->components_.clear();
  }
}

void World::drop_dead_roots() {
  for (auto& scene : scenes_) {
    scene.roots.erase(std::remove_if(scene.roots.begin(), scene.roots.end(),
                                     [](const std::shared_ptr<SceneObject>& o) { return o->dying_; }),
                      scene.roots.end());
  }
}

void World::destroy_scene_objects(int handle) {
  // Callbacks may add objects to the scene while it goes; they go with it.
  while (Scene* scene = scene_by_handle(handle)) {
    if (scene->roots.empty()) break;
    auto roots = std::move(scene->roots);
    scene->roots.clear();
    for (auto& root : roots) {
      if (root->in_world_ && !root->dying_) finish_destroy(*root, /*detach_from_scene=*/false);
    }
  }
}

bool World::destroy_all_but_kept_objects() {
  bool any = false;
  for (std::size_t i = 1; i < scenes_.size(); ++i) {
    if (scenes_[i].roots.empty()) continue;
    any = true;
    destroy_scene_objects(scenes_[i].handle);
  }
  return any;
}

void World::unload_scene_now(Scene& scene) {
  int handle = scene.handle;
  destroy_scene_objects(handle);
  scenes_.erase(std::remove_if(scenes_.begin(), scenes_.end(),
                               [&](const Scene& s) { return s.handle == handle; }),
                scenes_.end());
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
  if (mode == LoadSceneMode::Single) {
    // Until every scene is empty: a callback may make objects in a scene already emptied.
    while (destroy_all_but_kept_objects()) {
    }
    scenes_.resize(1);
  }
  const BuildEntry& entry = build_list_[static_cast<std::size_t>(build_index)];
  int handle = next_scene_handle_++;
  scenes_.push_back(Scene{handle, entry.name, build_index, {}});
  if (mode == LoadSceneMode::Single) active_scene_ = handle;
  BuildScope scope(*this, handle);
  if (entry.builder) entry.builder();
}

void World::destroy_all() {
  destroy_queue_.clear();
  scene_requests_.clear();
  bool any = true;
  while (any) {
    any = destroy_all_but_kept_objects();
    if (!scenes_[0].roots.empty()) {
      any = true;
      destroy_scene_objects(scenes_[0].handle);
    }
  }
  destroy_queue_.clear();
  start_queue_.clear();
  frame_walk_.clear();
  gui_walk_.clear();
}

// ---------------------------------------------------------------------------------------------
// SceneObject and Component members that need the world

SceneObject::SceneObject(World& world, std::string object_name)
    : name(std::move(object_name)), world_(&world) {}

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

Ref<SceneObject> SceneObject::parent() const {
  return parent_ != nullptr ? parent_->ref() : Ref<SceneObject>();
}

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
  return Ref<SceneObject>(children_[static_cast<std::size_t>(index)]);
}

Ref<SceneObject> SceneObject::find_child(const std::string& child_name) const {
  for (const auto& c : children_) {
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
