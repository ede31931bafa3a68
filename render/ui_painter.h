#pragma once
// Draws the live UI over the 3D view: every widget of ui_elements() in its order (panels,
// images with their fill and rotation, raw images with their textures, texts, the pressed
// and blocked looks of buttons), then what the immediate-mode pass drew. Widgets are laid
// out in canvas units (runtime/ui_system.h) and drawn over the window as the runtime's
// screen maps onto it; the immediate-mode records are in the runtime's screen pixels,
// stretched the same way.

#include <map>
#include <memory>
#include <optional>

#include "platform/ui.h"
#include "render/quad_painter.h"
#include "render/text_cache.h"

namespace fps {
struct Texture;
class UiSystem;
class World;
}  // namespace fps

namespace fps::render {

// Canvas units or runtime pixels to window pixels.
struct ScreenScale {
  float x = 1;  // window pixels per unit
  float y = 1;
  UiRect apply(UiRect r) const { return {r.x * x, r.y * y, r.width * x, r.height * y}; }
};

// Window pixels per canvas unit, for a window of width x height showing the runtime's screen.
ScreenScale canvas_scale(const UiSystem& ui, int width, int height);

// Where a line of text `width` x `height` goes in `box`: vertically centred, aligned as asked
// (-1 left, 0 centre, 1 right); a line wider than the box is scaled down evenly to its width.
UiRect text_placement(UiRect box, float width, float height, int align);

// Draws text inside a rectangle of window pixels: vertically centred, aligned as asked; a
// line wider than the rectangle is drawn smaller to fit it.
void draw_text(QuadPainter& painter, TextCache& texts, const std::string& text, UiRect pixels, int pixel_size,
               Color color, int align /* -1 left, 0 centre, 1 right */);

class UiPainter {
 public:
  UiPainter(QuadPainter& painter, TextCache& texts) : painter_(&painter), texts_(&texts) {}
  ~UiPainter();
  UiPainter(const UiPainter&) = delete;
  UiPainter& operator=(const UiPainter&) = delete;

  // `held` is where the left button is held down (canvas units), if it is: the button
  // under it shows pressed.
  void draw(const World& world, const UiSystem& ui, int width, int height, std::optional<Vec2> held);

 private:
  const GlTexture& texture_of(const std::shared_ptr<const Texture>& texture);
  // `corner`: the radius of rounded corners in pixels (0 keeps it square); `scale`: pixels
  // per canvas unit.
  void draw_image(const class Image& image, UiRect pixels, float rotation, float corner, float scale);

  QuadPainter* painter_;
  TextCache* texts_;
  struct Uploaded {
    std::weak_ptr<const Texture> source;
    GlTexture texture;
  };
  std::map<const Texture*, Uploaded> textures_;
};

}  // namespace fps::render
