#pragma once
// The objects every entry scene brings: the configuration object's template (made once per
// process by Mainplayprefab) and the app-wide sound handler with its sources.

#include "platform/engine.h"

namespace fps::app {

// The configuration object: ReaderXMLController. Its AdsCaller template is left unset
// until the game has an ads object to make.
Template configuration_object_template();

// A "Mainplayprefab" boot object whose xml_Readerobj is the configuration object.
Ref<SceneObject> make_mainplay_prefab();

// A "SoundHandler" object with one audio source per sound (btn, mainS, SpinS, FailS,
// WinSound). The first one started in a process stays; later copies remove themselves.
Ref<SceneObject> make_sound_handler();

// Plays the sound handler's button click, when one is registered (scene wiring of buttons).
void click_sound();

}  // namespace fps::app
