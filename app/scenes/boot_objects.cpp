#include "app/scenes/boot_objects.h"

#include "adconfig/reader_xml_controller.h"
#include "app/scenes/ads_object.h"
#include "game/mainplay_prefab.h"
#include "game/sound_handler.h"
#include "platform/audio.h"

namespace fps::app {
namespace {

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
  return Template{"ReaderXMLobj",
                  [](SceneObject& root) { root.add_component<ReaderXMLController>()->AdsCaller = ads_object_template(); }};
}

Ref<SceneObject> make_mainplay_prefab() {
  auto boot = create_object("Mainplayprefab");
  boot->add_component<Mainplayprefab>()->xml_Readerobj = configuration_object_template();
  return boot;
}

Ref<SceneObject> make_sound_handler() {
  auto object = create_object("SoundHandler");
  auto handler = object->add_component<SoundHandler>();
  handler->btn = make_source(object, "ButtonSound", AudioClip{"click", 0.2f});
  handler->mainS = make_source(object, "MainMusic", AudioClip{"music", 90}, true);
  handler->SpinS = make_source(object, "SpinSound", AudioClip{"spin", 1.5f});
  handler->FailS = make_source(object, "FailSound", AudioClip{"fail", 2});
  handler->WinSound = make_source(object, "WinSound", AudioClip{"win", 2.5f});
  return object;
}

void click_sound() {
  if (Ref<SoundHandler> sound = SoundHandler::SoundInstance.get()) sound->ButtonSound();
}

}  // namespace fps::app
