#pragma once
// The settings store: a persistent key-value store of integers and texts.
// A key holds one value of one kind; reading it as the other kind gives that kind's
// default. Every write is durable when the call returns, unless another program holds the
// store's file at that moment: then reads see the value at once and it is written as soon
// as the file is free (a shutdown before that logs what was not written).

#include <string>
#include <string_view>
#include <vector>

namespace fps {

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;

  // The stored integer, or `fallback` when the key is absent or holds a text.
  virtual int get_int(std::string_view key, int fallback = 0) = 0;
  // The stored text, or `fallback` when the key is absent or holds an integer.
  virtual std::string get_string(std::string_view key, std::string_view fallback = {}) = 0;
  // Stores the value, replacing whatever the key held (of either kind).
  virtual void set_int(std::string_view key, int value) = 0;
  virtual void set_string(std::string_view key, std::string_view value) = 0;
  virtual bool has_key(std::string_view key) = 0;
  virtual void delete_key(std::string_view key) = 0;
  virtual void delete_all() = 0;
  // Every key the store holds, in byte order of the keys (session reports, tools).
  virtual std::vector<std::string> keys() = 0;
};

// The running runtime's store.
SettingsStore& settings();

}  // namespace fps
