// The move-to tween of platform/tween.h. Each moving object carries one hidden runner
// component that advances its tween in the frame walk; a runner that is not live (its object
// hidden) does not move, and one that stops being live drops its tween without calling back.

#include <utility>

#include "platform/time.h"
#include "platform/tween.h"

namespace fps {
namespace {

class TweenRunner final : public Component {
 public:
  void start(MoveTo move) {
    move_ = std::move(move);
    running_ = true;
    moving_ = false;
    elapsed_ = 0;
    // Counted from the frame after this one: a tween started now first moves then, whatever
    // phase of the frame started it.
    started_in_frame_ = frame_count();
  }
  void stop() { running_ = false; }
  bool running() const { return running_; }

 protected:
  void on_frame() override {
    if (!running_ || frame_count() == started_in_frame_) return;
    if (object().destroy_pending()) {
      stop();
      return;
    }
    elapsed_ += move_.ignore_time_scale ? unscaled_delta_time() : delta_time();
    if (elapsed_ < move_.delay) return;
    Transform& t = object().transform;
    if (!moving_) {
      // The motion starts from wherever the object stands when its delay is over.
      from_ = move_.local ? t.local_position : t.position();
      moving_ = true;
    }
    double progress = move_.duration > 0 ? (elapsed_ - move_.delay) / move_.duration : 1.0;
    bool done = progress >= 1;
    Vec3 at = done ? move_.position : lerp(from_, move_.position, ease(move_.ease, static_cast<float>(progress)));
    if (move_.local) {
      t.local_position = at;
    } else {
      t.set_position(at);
    }
    if (!done) return;
    // Finished before the callback runs: it may start the next tween or hide the object.
    running_ = false;
    auto on_complete = std::move(move_.on_complete);
    move_.on_complete = nullptr;
    if (on_complete) on_complete();
  }
  void on_disabled() override { stop(); }

 private:
  MoveTo move_;
  bool running_ = false;
  bool moving_ = false;  // the delay is over and `from_` holds the start
  double elapsed_ = 0;   // seconds on the tween's clock since it started, delay included
  long started_in_frame_ = 0;
  Vec3 from_;
};

}  // namespace

// A tween of an object that is hidden waits for it to be shown; hiding an object that is
// moving stops the tween.
void move_to(const Ref<SceneObject>& object, MoveTo move) {
  SceneObject* o = object.get();
  if (o == nullptr) return;
  Ref<TweenRunner> runner = o->get_component<TweenRunner>();
  if (!runner) runner = o->add_component<TweenRunner>();
  runner->start(std::move(move));
}

void stop_tweens(const Ref<SceneObject>& object) {
  if (SceneObject* o = object.get()) {
    if (auto runner = o->get_component<TweenRunner>()) runner->stop();
  }
}

bool is_tweening(const Ref<SceneObject>& object) {
  SceneObject* o = object.get();
  if (o == nullptr) return false;
  auto runner = o->get_component<TweenRunner>();
  return runner && runner->running();
}

}  // namespace fps
