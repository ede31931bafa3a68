#pragma once
// A list of components that a frame phase walks in order. It may change while it is being
// walked: a removed entry becomes a hole that is skipped, an added one waits until the walk
// ends, and holes are closed up between walks.

#include <cstddef>
#include <vector>

namespace fps {

class Component;

class WalkList {
 public:
  // Each component keeps its index in `*slot` (-1 when absent) so removal is O(1).
  void add(Component* component, int* slot);
  void remove(int* slot);
  // Calls `fn(component)` for each entry present when the walk began.
  template <class Fn>
  void walk(Fn&& fn) {
    walking_ = true;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (Component* c = entries_[i].component) fn(*c);
    }
    walking_ = false;
    compact();
  }
  std::size_t size() const { return entries_.size() - holes_; }
  void clear();

 private:
  static constexpr int kPending = -2;  // slot value of an entry waiting for the walk to end
  struct Entry {
    Component* component;  // non-owning: a component leaves its lists before it goes
    int* slot;
  };
  void compact();

  std::vector<Entry> entries_;
  std::vector<Entry> pending_;
  std::size_t holes_ = 0;
  bool walking_ = false;
};

}  // namespace fps
