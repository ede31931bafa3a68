/*
 * Turns rectangles, circles, rounded shapes and images into triangles in window pixels and draws
 * them in batches through OpenGL. Each shape is reduced to coloured vertices in one shared list,
 * and the list is sent to the GPU when the texture changes or flush() is called. Flat shapes
 * sample a white texel, so they share a shader with images and mix with them in call order. A pass
 * starts with begin(), which drops anything still batched, and needs a last flush() for its
 * remaining shapes to appear.
 */
#include "render/quad_painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <epoxy/gl.h>

namespace fps::render {
namespace {

constexpr int kCornerSteps = 6;   // segments of a quarter circle
constexpr int kCircleSteps = 40;  // of a full one

// Pixels map to clip space without flipping y: in an 800 pixel wide window, x = 200 becomes 200 /
// 800 * 2 - 1 = -0.5.
const char* kVertex = R"(
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
uniform vec2 screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
  gl_Position = vec4(position / screen * 2.0 - 1.0, 0.0, 1.0);
  v_uv = uv;
  v_color = color;
}
)";

const char* kFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D picture;
out vec4 colour;
void main() { colour = texture(picture, v_uv) * v_color; }
)";

}  // namespace

GlTexture upload_rgba(const unsigned char* rgba, int width, int height) {
  GlTexture texture;
  texture.width = width;
  texture.height = height;
  glGenTextures(1, &texture.id);
  glBindTexture(GL_TEXTURE_2D, texture.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  // The default minifying filter expects mipmaps; with only level 0 uploaded, the texture would be
  // incomplete without this line.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Clamping keeps linear filtering at a border from blending in texels of the opposite edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return texture;
}

// Resetting the struct makes a second release harmless. A batch keeps only the texture's id, so
// flush before releasing a texture that image() has just used.
void release(GlTexture& texture) {
  if (texture.id != 0) glDeleteTextures(1, &texture.id);
  texture = {};
}

// Needs a current GL context, as does the destructor.
QuadPainter::QuadPainter() : program_(kVertex, kFragment) {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // The vertex array records the buffer bound at this moment, so the binding above must come
  // first. The offsets of 0, 2 and 4 floats follow the field order of Vertex.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(2 * sizeof(float)));
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(4 * sizeof(float)));
  for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);
  const unsigned char white[4] = {255, 255, 255, 255};
  white_ = upload_rgba(white, 1, 1).id;
}

QuadPainter::~QuadPainter() {
  glDeleteTextures(1, &white_);
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

void QuadPainter::begin(int width, int height) {
  width_ = width;
  height_ = height;
  vertices_.clear();
  bound_ = white_;
  // Without a depth test, later shapes paint over earlier ones; without culling, callers may wind
  // triangles either way.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void QuadPainter::push(Vec2 p, Vec2 uv, Color c) { vertices_.push_back({p.x, p.y, uv.x, uv.y, c.r, c.g, c.b, c.a}); }

// A batch has a single texture, so what is pending must be drawn with the old one before bound_
// changes.
void QuadPainter::bind_texture(unsigned id) {
  if (id == bound_) return;
  flush();
  bound_ = id;
}

void QuadPainter::rect(UiRect r, Color color, float rotation_degrees) {
  bind_texture(white_);
  const Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
  const float radians = rotation_degrees * std::numbers::pi_v<float> / 180;
  const float c = std::cos(radians), s = std::sin(radians);
  // Rotates an offset from the centre: at 90 degrees c = 0 and s = 1, so (10, 0) becomes (0, 10),
  // a counter-clockwise turn.
  auto corner = [&](float dx, float dy) { return Vec2{centre.x + dx * c - dy * s, centre.y + dx * s + dy * c}; };
  const float hw = r.width / 2, hh = r.height / 2;
  const Vec2 a = corner(-hw, -hh), b = corner(hw, -hh), d = corner(hw, hh), e = corner(-hw, hh);
  triangle(a, b, d, color);
  triangle(a, d, e, color);
}

void QuadPainter::triangle(Vec2 a, Vec2 b, Vec2 c, Color color) {
  bind_texture(white_);
  push(a, {0, 0}, color);
  push(b, {0, 0}, color);
  push(c, {0, 0}, color);
}

void QuadPainter::image(UiRect r, const GlTexture& texture, Color tint) {
  if (texture.id == 0) return;
  bind_texture(texture.id);
  // Texture rows run top to bottom: v = 0 is the top edge.
  push({r.x, r.y}, {0, 1}, tint);
  push({r.x + r.width, r.y}, {1, 1}, tint);
  push({r.x + r.width, r.y + r.height}, {1, 0}, tint);
  push({r.x, r.y}, {0, 1}, tint);
  push({r.x + r.width, r.y + r.height}, {1, 0}, tint);
  push({r.x, r.y + r.height}, {0, 0}, tint);
}

void QuadPainter::outline(UiRect r, Color color, float t) {
  rect({r.x, r.y, r.width, t}, color);
  rect({r.x, r.y + r.height - t, r.width, t}, color);
  rect({r.x, r.y, t, r.height}, color);
  rect({r.x + r.width - t, r.y, t, r.height}, color);
}

void QuadPainter::rounded_edge(UiRect r, float radius, std::vector<Vec2>& out) const {
  out.clear();
  // Past half the shorter side the corner arcs would cross.
  radius = std::clamp(radius, 0.0f, std::min(r.width, r.height) / 2);
  const Vec2 centres[4] = {{r.x + r.width - radius, r.y + radius},
                           {r.x + r.width - radius, r.y + r.height - radius},
                           {r.x + radius, r.y + r.height - radius},
                           {r.x + radius, r.y + radius}};
  for (int corner = 0; corner < 4; ++corner) {
    for (int i = 0; i <= kCornerSteps; ++i) {
      // Corners run bottom right, top right, top left, bottom left, each sweeping 90 degrees.
      // Corner 1 at step 3 gives -90 + 90 + 45 = 45. Both ends of an arc are included, so there
      // are 4 * 7 = 28 points, and the straight sides are the gaps between arcs.
      const float degrees = -90 + 90 * static_cast<float>(corner) + 90 * static_cast<float>(i) / kCornerSteps;
      const float radians = degrees * std::numbers::pi_v<float> / 180;
      out.push_back({centres[corner].x + radius * std::cos(radians), centres[corner].y + radius * std::sin(radians)});
    }
  }
}

// Joins points of equal index with two triangles each, so both outlines must start at the same
// angle and run the same way. The modulo closes the loop.
void QuadPainter::band(const std::vector<Vec2>& outer, const std::vector<Vec2>& inner, Color color) {
  const std::size_t n = std::min(outer.size(), inner.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = (i + 1) % n;
    triangle(outer[i], outer[j], inner[j], color);
    triangle(outer[i], inner[j], inner[i], color);
  }
}

void QuadPainter::rounded_rect(UiRect r, Color color, float radius) {
  if (radius <= 0.5f) {
    rect(r, color);
    return;
  }
  rounded_edge(r, radius, edge_);
  const Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
  // A fan from the centre covers the shape without overlap because the outline is convex.
  for (std::size_t i = 0; i < edge_.size(); ++i) triangle(centre, edge_[i], edge_[(i + 1) % edge_.size()], color);
}

void QuadPainter::rounded_outline(UiRect r, Color color, float radius, float t) {
  // No hole is left once the two sides meet: a width of 10 with t = 5 is filled whole.
  if (r.width <= 2 * t || r.height <= 2 * t) {
    rounded_rect(r, color, radius);
    return;
  }
  rounded_edge(r, radius, edge_);
  // Shrinking the radius by t keeps both arcs on the same centre: with radius 12 and t = 3, the
  // inner arc has radius 9 and starts 3 further in.
  rounded_edge({r.x + t, r.y + t, r.width - 2 * t, r.height - 2 * t}, std::max(0.0f, radius - t), inner_);
  band(edge_, inner_, color);
}

void QuadPainter::disc(Vec2 centre, float radius, Color color) { ring(centre, radius, radius, color); }

void QuadPainter::ring(Vec2 centre, float radius, float thickness, Color color) {
  edge_.clear();
  inner_.clear();
  const float inside = std::max(0.0f, radius - thickness);
  for (int i = 0; i < kCircleSteps; ++i) {
    const float radians = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / kCircleSteps;
    const Vec2 d{std::cos(radians), std::sin(radians)};
    edge_.push_back({centre.x + d.x * radius, centre.y + d.y * radius});
    inner_.push_back({centre.x + d.x * inside, centre.y + d.y * inside});
  }
  // A thickness of at least the radius leaves no hole, which is how disc() gets a filled circle.
  if (inside <= 0) {
    for (int i = 0; i < kCircleSteps; ++i) triangle(centre, edge_[i], edge_[(i + 1) % kCircleSteps], color);
  } else {
    band(edge_, inner_, color);
  }
}

void QuadPainter::flush() {
  if (vertices_.empty()) return;
  // Uniforms are set on the program in use, so this comes before them.
  program_.use();
  glUniform2f(program_.uniform("screen"), static_cast<float>(width_), static_cast<float>(height_));
  glUniform1i(program_.uniform("picture"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, bound_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
  // Only the vertices are dropped; bound_ stays, so drawing can go on in the same pass.
  vertices_.clear();
}

}  // namespace fps::render
