/*
 * Walks a list of arguments front to back with one cursor, next_. A "--" is erased when found, so
 * only options_end_ remembers where it stood, and option matching stops there. take_option()
 * leaves any "=value" part in inline_value_, which take_value() or refuse_value() must consume
 * before the next take() clears it.
 */
#include "tools/adconfig/arguments.h"

#include <algorithm>

namespace fps::tool {

Arguments::Arguments(std::vector<std::string> args) : args_(std::move(args)) { find_end_of_options(0); }

void Arguments::find_end_of_options(std::size_t from) {
  const auto end_of_options =
      std::find(args_.begin() + static_cast<std::ptrdiff_t>(from), args_.end(), std::string("--"));
  options_end_ = static_cast<std::size_t>(end_of_options - args_.begin());
  ended_by_double_dash_ = end_of_options != args_.end();
  // Comes last: erasing invalidates the iterator that the index and the flag are computed from.
  if (ended_by_double_dash_) args_.erase(end_of_options);
}

// With A -- B --json the list becomes A, B, --json and options_end_ is 1. Once A is taken this
// succeeds, and options_end_ moves to 3, so --json counts as an option again.
bool Arguments::take_separator() {
  if (!ended_by_double_dash_ || next_ != options_end_ || inline_value_) return false;
  find_end_of_options(next_);
  return true;
}

const std::string& Arguments::peek() const {
  FPS_ASSERT(!done(), "peek() past the last argument");
  return args_[next_];
}

std::string Arguments::take() {
  FPS_ASSERT(!done(), "take() past the last argument");
  inline_value_.reset();
  return args_[next_++];
}

bool Arguments::at_option() const {
  if (done() || next_ >= options_end_) return false;
  const std::string& arg = args_[next_];
  return arg.size() > 1 && arg[0] == '-';
}

bool Arguments::take_option(const std::string& name) {
  if (done() || next_ >= options_end_) return false;
  const std::string& arg = args_[next_];
  if (arg == name) {
    take();
    return true;
  }
  // Requiring "=" right after the name keeps "--plainer" from matching "--plain".
  if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 && arg[name.size()] == '=') {
    std::string value = arg.substr(name.size() + 1);
    take();
    // Stored after take(), which would reset it.
    inline_value_ = std::move(value);
    return true;
  }
  return false;
}

Result<std::string> Arguments::take_value(const std::string& name) {
  // "--name=" yields an empty value, not a missing one.
  if (inline_value_) {
    std::string value = std::move(*inline_value_);
    inline_value_.reset();
    return value;
  }
  if (done()) return Error{"option " + name + " needs a value"};
  return take();
}

Status Arguments::refuse_value(const std::string& name) {
  if (!inline_value_) return ok_status();
  inline_value_.reset();
  return Error{name + " takes no value"};
}

std::string shown_option(const std::string& arg) {
  std::size_t equals = arg.find('=');
  return equals == std::string::npos ? arg : arg.substr(0, equals);
}

Error unknown_option(const std::string& arg, const std::string& command) {
  return Error{"unknown option " + shown_option(arg) + " for " + command + " (see: adconfig " + command + " --help)"};
}

}  // namespace fps::tool
