#pragma once
// The objects every entry scene brings: the configuration object's template (made once per
// process by Mainplayprefab) and the app-wide sound handler with its sources.

#include "platform/engine.h"

namespace fps::app {

// The configuration object: ReaderXMLController, whose AdsCaller template is the ads object
// (app/ads_object.h).
Template configuration_object_template();

// A "Mainplayprefab" boot object whose xml_Readerobj is the configuration object.
Ref<SceneObject> make_mainplay_prefab();

// A "SoundHandler" object with one audio source per sound (btn, mainS, SpinS, FailS,
// WinSound). The first one started in a process stays; later copies remove themselves.
Ref<SceneObject> make_sound_handler();

// Plays the sound handler's button click, when one is registered (scene wiring of buttons).
void click_sound();

}  // namespace fps::app
