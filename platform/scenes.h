#pragma once
// Scenes: the build list, loading and unloading. Loads and unloads are requested at any
// time and carried out at the end of the frame, in the order requested.

#include <string>

namespace fps {

enum class LoadSceneMode {
  Single,    // destroys every object of every loaded scene (except kept ones), then builds
  Additive,  // builds the scene beside the loaded ones; the active scene stays as it is
};

// Loads the scene with this build index or name. An unknown scene is logged and ignored.
void load_scene(int build_index, LoadSceneMode mode = LoadSceneMode::Single);
void load_scene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
// Destroys the objects of the loaded scene with this name at the end of the frame.
void unload_scene(const std::string& name);

// The scene that new objects go into: the last one loaded with Single.
std::string active_scene_name();
int active_scene_build_index();
// Whether a scene with this name is loaded.
bool is_scene_loaded(const std::string& name);
// How many scenes the build list holds.
int scene_count_in_build();

}  // namespace fps
