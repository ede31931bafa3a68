#pragma once
// A component that records every callback it gets, for the lifecycle tests.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace fps::testing {

// Shared by every probe of a test, so the order across objects shows.
using Journal = std::vector<std::string>;

class Probe : public Component {
 public:
  Probe(std::shared_ptr<Journal> journal, std::string label) : journal_(std::move(journal)), label_(std::move(label)) {}

  // Optional hooks, run after the callback has been recorded.
  std::function<void()> when_created, when_started, when_frame, when_disabled, when_destroyed;

  int frames = 0;

 protected:
  void on_created() override { note("created", when_created); }
  void on_enabled() override { note("enabled", {}); }
  void on_started() override { note("started", when_started); }
  void on_frame() override {
    ++frames;
    note("frame", when_frame);
  }
  void on_gui() override { note("gui", {}); }
  void on_disabled() override { note("disabled", when_disabled); }
  void on_destroyed() override { note("destroyed", when_destroyed); }

 private:
  void note(const char* what, const std::function<void()>& then) {
    journal_->push_back(label_ + ":" + what);
    if (then) then();
  }
  std::shared_ptr<Journal> journal_;
  std::string label_;
};

// Events of one label, without the label: {"created", "enabled", ...}.
inline std::vector<std::string> events_of(const Journal& journal, const std::string& label) {
  std::vector<std::string> out;
  for (const auto& line : journal) {
    if (line.rfind(label + ":", 0) == 0) out.push_back(line.substr(label.size() + 1));
  }
  return out;
}

}  // namespace fps::testing
