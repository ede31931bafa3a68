/*
 * Paints the frame's UI in window pixels, with y growing upwards. draw() takes the element list
 * from the UI tree, scales each rectangle from canvas units to the window and draws it by its
 * kind; some panels and images are recognised by name and get a drawn look instead of a plain box.
 * The immediate-mode records follow in a second pass with a scale of their own. Shapes go to the
 * quad painter, text comes from the text cache, and uploaded pictures are kept from frame to frame
 * in textures_.
 */
#include "render/ui_painter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/image.h"
#include "runtime/ui_system.h"
#include "runtime/ui_tree.h"
#include "runtime/world.h"

namespace fps::render {
namespace {

// The two shades are laid over a button already drawn, so their alpha decides how much of its face
// still shows.
constexpr Color kPressedShade{0, 0, 0, 0.35f};
constexpr Color kBlockedShade{0.45f, 0.45f, 0.45f, 0.55f};
constexpr Color kGuiButton{0.2f, 0.22f, 0.28f, 0.9f};
constexpr Color kGuiButtonPressed{0.1f, 0.11f, 0.14f, 0.95f};
constexpr Color kWhite{1, 1, 1, 1};
constexpr int kFanSteps = 48;  // segments of a full radial fill
constexpr float kCorner = 12;  // corner radius of widgets, in reference units
constexpr Color kDropShadow{0, 0, 0, 0.28f};
constexpr Color kHighlight{1, 1, 1, 0.1f};

// Where a ray from `origin` (inside or on the rectangle) along `direction` leaves it.
Vec2 exit_point(UiRect r, Vec2 origin, Vec2 direction) {
  // How many lengths of `direction` fit before one axis reaches its side. A component near zero
  // never reaches one, so it returns infinity and leaves the choice to the other axis.
  auto along = [](float from, float lo, float hi, float d) {
    if (d > 1e-6f) return (hi - from) / d;
    if (d < -1e-6f) return (lo - from) / d;
    return std::numeric_limits<float>::infinity();
  };
  // The nearer side wins. From the centre (50, 25) of a 100 x 50 rectangle at the origin,
  // direction (1, 0) gives 50 for x and infinity for y, so the ray leaves at (100, 25).
  const float t =
      std::min(along(origin.x, r.x, r.x + r.width, direction.x), along(origin.y, r.y, r.y + r.height, direction.y));
  return {origin.x + direction.x * t, origin.y + direction.y * t};
}

// A pie of the rectangle: from `start` degrees (counter-clockwise from +x) turning
// clockwise by `sweep` degrees about `origin`.
void fan(QuadPainter& painter, UiRect r, Vec2 origin, float start, float sweep, Color color) {
  // The steps follow the sweep so that segments keep about the same angle: 90 degrees takes 12 of
  // the 48. At least one step keeps the division below valid when the sweep is 0.
  const int steps = std::max(1, static_cast<int>(std::ceil(kFanSteps * sweep / 360)));
  auto at = [&](float degrees) {
    const float radians = degrees * std::numbers::pi_v<float> / 180;
    return exit_point(r, origin, {std::cos(radians), std::sin(radians)});
  };
  Vec2 previous = at(start);
  for (int i = 1; i <= steps; ++i) {
    // Subtracting from `start` turns clockwise. Each angle is worked out from the start, so
    // rounding does not build up and the last one lands on the full sweep.
    Vec2 next = at(start - sweep * static_cast<float>(i) / static_cast<float>(steps));
    painter.triangle(origin, previous, next, color);
    previous = next;
  }
}

// Corners of a widget: round, except on what spans the screen (pages, shades, layers),
// whose corners would show the view behind.
float corner_of(UiRect r, int width, int height, float scale) {
  // Either side is enough: in a 1280 pixel wide window, anything from 1152 pixels across keeps
  // square corners, however low it is.
  if (r.width >= 0.9f * static_cast<float>(width) || r.height >= 0.9f * static_cast<float>(height)) return 0;
  // Small widgets get a smaller radius: at scale 1, one 40 pixels high gets 8 instead of 12.
  return std::min(kCorner * scale, std::min(r.width, r.height) * 0.2f);
}

// The gameplay's touch controls get a drawn look of their own: a stick, an outlined pad
// and a cross with a dark edge (their rectangles stay what a tap hits).
bool draw_control(QuadPainter& painter, const std::string& name, UiRect r, Color color, float scale) {
  const Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
  // Base, rim and knob all derive their alpha from the panel's colour: 0.25 gives 0.15, 0.6 and
  // 0.45. The cap at 1 matters for the factors above 1.
  if (name == "MoveStick") {
    const float radius = std::min(r.width, r.height) / 2;
    painter.disc(centre, radius, {color.r, color.g, color.b, color.a * 0.6f});
    painter.ring(centre, radius, 3 * scale, {color.r, color.g, color.b, std::min(1.0f, color.a * 2.4f)});
    painter.disc(centre, radius * 0.38f, {color.r, color.g, color.b, std::min(1.0f, color.a * 1.8f)});
    return true;
  }
  if (name == "LookPad") {
    const float corner = kCorner * 2 * scale;
    painter.rounded_rect(r, color, corner);
    painter.rounded_outline(r, {color.r, color.g, color.b, std::min(1.0f, color.a * 3)}, corner, 2 * scale);
    return true;
  }
  if (name == "Crosshair") {
    // The arms start at a gap from the centre and reach beyond the widget: a 20 pixel rectangle
    // gives arms of 15 that begin 6.75 out.
    const float arm = std::max(r.width, r.height) * 0.75f, gap = arm * 0.45f;
    // Two passes, the dark one first, so the coloured cross covers its middle and leaves an edge.
    // At scale 1 the dark bars are 4 thick against 2, and 2 longer at each end.
    for (float edge : {2.0f, 0.0f}) {
      const Color c = edge > 0 ? Color{0, 0, 0, color.a * 0.5f} : color;
      const float t = (2 + edge) * scale, e = edge * scale;
      painter.rect({centre.x - t / 2, centre.y + gap - e, t, arm + 2 * e}, c);
      painter.rect({centre.x - t / 2, centre.y - gap - arm - e, t, arm + 2 * e}, c);
      painter.rect({centre.x + gap - e, centre.y - t / 2, arm + 2 * e, t}, c);
      painter.rect({centre.x - gap - arm - e, centre.y - t / 2, arm + 2 * e, t}, c);
      painter.disc(centre, (1.5f + edge) * scale, c);
    }
    return true;
  }
  // Tells draw() that the name has no special look, so it paints the ordinary rounded panel.
  return false;
}

// The HUD's and the menu's drawn pictures: the hit marker's cross, the damage arrow
// pointing along its turn, the low-health edge tint and a level button's padlock. The
// widget's rectangle stays what the UI lists; only its look is drawn here.
bool draw_marker(QuadPainter& painter, const std::string& name, UiRect r, Color color, float rotation, float scale) {
  const Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
  if (name == "HitMarker") {
    const float arm = r.width * 0.32f, thick = 3 * scale, off = r.width * 0.24f;
    // One stroke per quadrant, set off from the centre so the middle stays open. Strokes in
    // opposite quadrants share a tilt.
    for (float sx : {-1.0f, 1.0f}) {
      for (float sy : {-1.0f, 1.0f}) {
        painter.rect({centre.x + sx * off - arm / 2, centre.y + sy * off - thick / 2, arm, thick}, color,
                     sx * sy > 0 ? 45.0f : -45.0f);
      }
    }
    return true;
  }
  if (name == "DamageArrow") {
    // With no rotation the arrow points straight up; a rotation of 90 gives 180 degrees, which
    // points left.
    const float radians = (90 + rotation) * std::numbers::pi_v<float> / 180;
    // `across` is `along` turned a quarter, so the two base corners lie square to the arrow's
    // axis.
    const Vec2 along{std::cos(radians), std::sin(radians)}, across{-along.y, along.x};
    const float half_length = r.height / 2, half_width = r.width / 2;
    const Vec2 tip{centre.x + along.x * half_length, centre.y + along.y * half_length};
    const Vec2 back{centre.x - along.x * half_length, centre.y - along.y * half_length};
    painter.triangle(tip, {back.x + across.x * half_width, back.y + across.y * half_width},
                     {back.x - across.x * half_width, back.y - across.y * half_width}, color);
    return true;
  }
  if (name == "LowHealthTint") {
    // Thin nested bands along the edges: their alphas add up to the colour's at the edge
    // and fade out towards the middle.
    constexpr int kBands = 8;
    // Band widths follow the height on all four edges: in a 720 pixel high rectangle each layer
    // reaches 8.64 pixels further in, and the eighth ends about 69 pixels from the edge.
    const float band = r.height * 0.012f;
    for (int layer = 0; layer < kBands; ++layer) {
      const float t = band * static_cast<float>(layer + 1);
      const Color c{color.r, color.g, color.b, color.a / kBands};
      painter.rect({r.x, r.y, r.width, t}, c);
      painter.rect({r.x, r.y + r.height - t, r.width, t}, c);
      // The side strips leave out the height the top and bottom strips cover; otherwise each layer
      // would tint the corners twice.
      painter.rect({r.x, r.y + t, t, r.height - 2 * t}, c);
      painter.rect({r.x + r.width - t, r.y + t, t, r.height - 2 * t}, c);
    }
    return true;
  }
  // The length test leaves out a widget named just "Lock": something must stand before the suffix.
  if (name.size() > 4 && name.ends_with("Lock")) {
    const float w = std::min(r.width, r.height);
    const UiRect body{centre.x - w * 0.4f, r.y, w * 0.8f, w * 0.55f};
    // The ring goes first and the body over its lower half, which leaves the upper arc as the
    // shackle. The dark keyhole comes last, on top of the body.
    painter.ring({centre.x, r.y + w * 0.6f}, w * 0.3f, std::max(2.0f, w * 0.1f), color);
    painter.rounded_rect(body, color, w * 0.08f);
    painter.disc({centre.x, r.y + w * 0.3f}, w * 0.08f, Color{0, 0, 0, 0.6f});
    return true;
  }
  return false;
}

}  // namespace

void draw_text(QuadPainter& painter, TextCache& texts, const std::string& text, UiRect r, int pixel_size, Color color,
               int align) {
  const GlTexture& texture = texts.get(text, pixel_size);
  // An empty text has an empty texture, so there is nothing to place or draw.
  if (texture.id == 0) return;
  const UiRect at = text_placement(r, static_cast<float>(texture.width), static_cast<float>(texture.height), align);
  // Whole-pixel positions keep the glyphs sharp when the line is drawn at its rendered size.
  painter.image({std::round(at.x), std::round(at.y), at.width, at.height}, texture, color);
}

UiRect text_placement(UiRect box, float width, float height, int align) {
  // A line wider than its box (a network's long ad text) is drawn smaller to fit the width.
  if (width > box.width && width > 0) {
    // The height is scaled first because it needs the old width. A 400 x 20 line in a box 200 wide
    // becomes 200 x 10.
    height *= box.width / width;
    width = box.width;
  }
  // Centred unless `align` is negative (left) or positive (right). Vertically the line is centred
  // in each case, so one taller than its box sticks out equally above and below.
  float x = box.x + (box.width - width) / 2;
  if (align < 0) x = box.x;
  if (align > 0) x = box.x + box.width - width;
  return {x, box.y + (box.height - height) / 2, width, height};
}

UiPainter::~UiPainter() {
  for (auto& [key, uploaded] : textures_) release(uploaded.texture);
}

const GlTexture& UiPainter::texture_of(const std::shared_ptr<const Texture>& texture) {
  // Drop uploads whose picture is gone (a new picture may reuse its address).
  for (auto it = textures_.begin(); it != textures_.end();) {
    // The entry watches its picture without keeping it alive, so an expired source means the key
    // is a stale address. This sweep has to come before the lookup, or a new picture at that
    // address would get the old upload.
    if (it->second.source.expired()) {
      release(it->second.texture);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
  auto it = textures_.find(texture.get());
  if (it != textures_.end()) return it->second.texture;
  Uploaded uploaded{texture, {}};
  const auto expected = static_cast<std::size_t>(texture->width) * static_cast<std::size_t>(texture->height) * 4;
  // Four bytes a pixel, so a 2 x 2 picture needs 16. A picture with no size or too few bytes keeps
  // an empty texture, and that is cached as well, so the upload is never given a buffer that is
  // too short.
  if (texture->width > 0 && texture->height > 0 && texture->rgba.size() >= expected) {
    uploaded.texture = upload_rgba(texture->rgba.data(), texture->width, texture->height);
  }
  return textures_.emplace(texture.get(), uploaded).first->second.texture;
}

void UiPainter::draw_image(const Image& image, UiRect r, float rotation, float corner, float scale) {
  const float fill = image.fill_amount();
  switch (image.fill_method) {
    case Image::FillMethod::None:
      // The rounded shapes below take no rotation, so a turned image is drawn as a plain
      // rectangle, as is one with square corners.
      if (rotation != 0 || corner <= 0) {
        painter_->rect(r, image.color, rotation);
        return;
      }
      // A raised tile: a soft drop shadow, the face, a sheen on its upper part.
      if (image.color.a > 0.5f) {
        // With y upwards, the shadow falls 4 units below and 1 to the right. It is drawn before
        // the face, which hides all but the rim; an image of half opacity or less gets none, since
        // it would show through.
        painter_->rounded_rect({r.x + 1 * scale, r.y - 4 * scale, r.width, r.height},
                               {kDropShadow.r, kDropShadow.g, kDropShadow.b, kDropShadow.a * image.color.a}, corner);
      }
      painter_->rounded_rect(r, image.color, corner);
      // The sheen covers the upper 40 percent, inset by 2 units at the sides and top: on a face
      // 100 high at scale 1 it runs from 60 to 98. Its alpha follows the image's, so a fading tile
      // fades as a whole.
      painter_->rounded_rect({r.x + 2 * scale, r.y + r.height * 0.6f, r.width - 4 * scale, r.height * 0.4f - 2 * scale},
                             {kHighlight.r, kHighlight.g, kHighlight.b, kHighlight.a * image.color.a}, corner * 0.8f);
      return;
    // Grows from the left edge: 200 pixels at a fill of 0.25 draw 50.
    case Image::FillMethod::Horizontal: painter_->rect({r.x, r.y, r.width * fill, r.height}, image.color); return;
    // Grows from the bottom edge upwards.
    case Image::FillMethod::Vertical: painter_->rect({r.x, r.y, r.width, r.height * fill}, image.color); return;
    // Turns about the bottom left corner, from straight up towards the right; a full fill ends
    // along the bottom edge.
    case Image::FillMethod::Radial90: fan(*painter_, r, {r.x, r.y}, 90, 90 * fill, image.color); return;
    case Image::FillMethod::Radial180:
      // Turns about the middle of the bottom edge, from the left over the top to the right; a fill
      // of 0.5 covers the left half.
      fan(*painter_, r, {r.x + r.width / 2, r.y}, 180, 180 * fill, image.color);
      return;
    case Image::FillMethod::Radial360:
      // From the top, clockwise, turned with the object (a spinner that rotates).
      fan(*painter_, r, {r.x + r.width / 2, r.y + r.height / 2}, 90 + rotation, 360 * fill, image.color);
      return;
  }
}

ScreenScale canvas_scale(const UiSystem& ui, int width, int height) {
  // The axes scale separately, so the canvas always fills the window: 1280 x 720 in a 1920 x 1080
  // window gives 1.5 both ways, other shapes stretch. The canvas must not have a zero side.
  const UiRect canvas = ui.canvas_rect();
  return {static_cast<float>(width) / canvas.width, static_cast<float>(height) / canvas.height};
}

void UiPainter::draw(const World& world, const UiSystem& ui, int width, int height, std::optional<Vec2> held) {
  const ScreenScale scale = canvas_scale(ui, width, height);
  std::optional<Ref<Button>> pressed;
  // `held` goes to the hit test as it came, without the window scale. No press leaves `pressed`
  // unset, and at most one button is shaded.
  if (held) pressed = button_at(world, *held);
  for (const UiElement& element : ui_elements(world)) {
    Component* component = element.component.get();
    // An element whose component is gone is skipped; the casts below need a live one.
    if (component == nullptr) continue;
    const UiRect r = scale.apply(element.rect);
    // Radii, line widths and font sizes all take the vertical scale, so circles stay round and
    // letters keep their shape in a stretched window.
    const float corner = corner_of(r, width, height, scale.y);
    switch (element.kind) {
      case UiKind::Canvas: break;
      case UiKind::Panel: {
        const Color color = static_cast<Panel*>(component)->color;
        // A fully transparent panel draws nothing, not even a control's special look.
        if (color.a <= 0) break;
        if (!draw_control(*painter_, component->object().name, r, color, scale.y))
          painter_->rounded_rect(r, color, corner);
        break;
      }
      case UiKind::Image: {
        const float rotation = component->object().transform.euler_angles().z;
        const auto* image = static_cast<Image*>(component);
        // The drawn markers come first; any other image falls through to its fill method.
        if (draw_marker(*painter_, element.name, r, image->color, rotation, scale.y)) break;
        draw_image(*image, r, rotation, corner, scale.y);
        break;
      }
      case UiKind::RawImage: {
        auto* raw = static_cast<RawImage*>(component);
        if (raw->texture) {
          painter_->image(r, texture_of(raw->texture), raw->color);
        } else {
          painter_->rect(r, raw->color);
        }
        break;
      }
      case UiKind::Text: {
        auto* text = static_cast<Text*>(component);
        const int align = text->align == Text::Align::Left ? -1 : text->align == Text::Align::Right ? 1 : 0;
        // The size is rendered in window pixels rather than stretched: font size 20 at scale 1.5
        // asks the cache for 30.
        draw_text(*painter_, *texts_, text->text, r, static_cast<int>(std::lround(text->font_size * scale.y)),
                  text->color, align);
        break;
      }
      case UiKind::Button:
        // A button that cannot be used shows the blocked shade even while held. An idle usable one
        // adds nothing here.
        if (!element.interactable) {
          painter_->rounded_rect(r, kBlockedShade, corner);
        } else if (pressed && pressed->get() == component) {
          painter_->rounded_rect(r, kPressedShade, corner);
        }
        break;
    }
  }
  // The immediate-mode pass, in the runtime's pixels from the top left.
  const ScreenScale gui{static_cast<float>(width) / static_cast<float>(ui.screen_width()),
                        static_cast<float>(height) / static_cast<float>(ui.screen_height())};
  for (const GuiRecord& record : ui.gui_drawn()) {
    const UiRect from_top = record.pixels_from_top_left;
    // Flips the y axis to the rectangle's lower edge: on a 720 high screen, a record 10 from the
    // top and 40 high starts at 720 - 10 - 40 = 670.
    const UiRect r = gui.apply({from_top.x, static_cast<float>(ui.screen_height()) - from_top.y - from_top.height,
                                from_top.width, from_top.height});
    if (record.kind == GuiRecord::Kind::Button) {
      painter_->rect(r, record.pressed ? kGuiButtonPressed : kGuiButton);
      painter_->outline(r, kWhite, 1);
    }
    // Buttons centre their caption, other records start at the left. The 18 pixel font grows with
    // the window: 27 at a scale of 1.5.
    draw_text(*painter_, *texts_, record.text, r, static_cast<int>(std::lround(18 * gui.y)), kWhite,
              record.kind == GuiRecord::Kind::Button ? 0 : -1);
  }
}

}  // namespace fps::render
