#pragma once
// Where a session keeps its persistent data and finds its streaming assets.

#include <memory>
#include <string>

#include "platform/result.h"

namespace fps::app {

// $XDG_DATA_HOME/fps-game, else $HOME/.local/share/fps-game; an error when neither is set.
Result<std::string> default_data_dir();

// The build's StreamingAssets folder: beside the folder of the running executable
// (build/bin/fps-game -> build/StreamingAssets).
std::string default_assets_dir();

// A new folder under the system's temporary folder, removed with its contents when the
// object goes (the data folder of a --fresh run).
class FreshFolder {
 public:
  static Result<std::unique_ptr<FreshFolder>> make();
  ~FreshFolder();
  FreshFolder(const FreshFolder&) = delete;
  FreshFolder& operator=(const FreshFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  explicit FreshFolder(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

}  // namespace fps::app
