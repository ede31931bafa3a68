/*
 * Chooses where the game keeps its data and finds its assets, and makes a throwaway data folder
 * that lives as long as its FreshFolder object.
 */
#include "app/session/data_folders.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fps::app {

Result<std::string> default_data_dir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // The XDG rules ignore a relative XDG_DATA_HOME.
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/fps-game";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.local/share/fps-game";
  return Error{"no data folder: neither XDG_DATA_HOME nor HOME is set (use --data DIR or --fresh)"};
}

// Goes two levels up from the running program: /opt/game/bin/app gives /opt/game/StreamingAssets.
// If the link can't be read, the path is relative to the working directory.
std::string default_assets_dir() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) return (exe.parent_path().parent_path() / "StreamingAssets").string();
  return "StreamingAssets";
}

Result<std::unique_ptr<FreshFolder>> FreshFolder::make() {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "fps-game-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) return Error{"cannot make a temporary data folder in " + base.string()};
  return std::unique_ptr<FreshFolder>(new FreshFolder(buffer.data()));
}

FreshFolder::~FreshFolder() {
  // Taking an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace fps::app
