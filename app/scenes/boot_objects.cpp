/*
 * Builds the objects a scene starts with: a boot object that carries the configuration template,
 * and a sound object with its sources. The templates are recipes: the ads object's template is
 * asked for when the configuration object is built and stored on its controller, so making the
 * boot object here creates neither of them.
 */
#include "app/scenes/boot_objects.h"

#include "adconfig/reader_xml_controller.h"
#include "app/scenes/ads_object.h"
#include "app/scenes/sound_set.h"
#include "game/mainplay_prefab.h"
#include "game/sound_handler.h"
#include "platform/audio.h"

namespace fps::app {
namespace {

// Each source gets a child object of its own, so one parent can hold many.
Ref<AudioSource> make_source(const Ref<SceneObject>& parent, const std::string& name, AudioClip clip,
                             bool loop = false) {
  auto object = create_object(name, parent);
  auto source = object->add_component<AudioSource>();
  source->clip = std::move(clip);
  source->loop = loop;
  return source;
}

}  // namespace

Template configuration_object_template() {
  return Template{"ReaderXMLobj", [](SceneObject& root) {
                    root.add_component<ReaderXMLController>()->AdsCaller = ads_object_template();
                  }};
}

Ref<SceneObject> make_mainplay_prefab() {
  auto boot = create_object("Mainplayprefab");
  boot->add_component<Mainplayprefab>()->xml_Readerobj = configuration_object_template();
  return boot;
}

Ref<SceneObject> make_sound_handler() {
  auto object = create_object("SoundHandler");
  auto handler = object->add_component<SoundHandler>();
  handler->btn = make_source(object, "ButtonSound", game_sound("click"));
  handler->mainS = make_source(object, "MainMusic", game_sound("music"), true);
  handler->SpinS = make_source(object, "SpinSound", game_sound("spin"));
  handler->FailS = make_source(object, "FailSound", game_sound("fail"));
  handler->WinSound = make_source(object, "WinSound", game_sound("win"));
  return object;
}

void click_sound() {
  // Looked up at each click rather than captured, so buttons hold no stale handler; with none
  // registered the click is silent.
  if (Ref<SoundHandler> sound = SoundHandler::SoundInstance.get()) sound->ButtonSound();
}

}  // namespace fps::app
