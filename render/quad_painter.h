#pragma once
// Flat 2D drawing in window pixels (origin at the bottom left): coloured and textured
// triangles, batched until the texture changes or the frame's 2D pass ends.

#include <vector>

#include "platform/math.h"
#include "platform/ui.h"
#include "render/gl_program.h"

namespace fps::render {

// A texture on the GPU; 0 is none.
struct GlTexture {
  unsigned id = 0;
  int width = 0;
  int height = 0;
};

// Uploads RGBA pixels (rows top to bottom) as a texture.
GlTexture upload_rgba(const unsigned char* rgba, int width, int height);
void release(GlTexture& texture);

class QuadPainter {
 public:
  QuadPainter();
  ~QuadPainter();
  QuadPainter(const QuadPainter&) = delete;
  QuadPainter& operator=(const QuadPainter&) = delete;

  // Starts a 2D pass over a target of this many pixels.
  void begin(int width, int height);
  // Corners in pixels from the bottom left; `rotation_degrees` turns it about its centre
  // (counter-clockwise).
  void rect(UiRect pixels, Color color, float rotation_degrees = 0);
  // A textured rectangle; the texture's top row is drawn at the top. `tint` multiplies it.
  void image(UiRect pixels, const GlTexture& texture, Color tint);
  // One triangle of a flat colour.
  void triangle(Vec2 a, Vec2 b, Vec2 c, Color color);
  // A frame of `thickness` pixels inside the rectangle.
  void outline(UiRect pixels, Color color, float thickness);
  // The rectangle with its corners rounded by `radius` pixels (no overlaps: a translucent
  // colour blends once everywhere).
  void rounded_rect(UiRect pixels, Color color, float radius);
  // A frame of `thickness` pixels inside the rounded rectangle.
  void rounded_outline(UiRect pixels, Color color, float radius, float thickness);
  // A filled circle, and a ring of `thickness` pixels inside the circle's edge.
  void disc(Vec2 centre, float radius, Color color);
  void ring(Vec2 centre, float radius, float thickness, Color color);
  // Draws what is batched.
  void flush();

 private:
  struct Vertex {
    float x, y, u, v, r, g, b, a;
  };
  void push(Vec2 p, Vec2 uv, Color c);
  // The edge of a rounded rectangle, counter-clockwise, always the same number of points.
  void rounded_edge(UiRect r, float radius, std::vector<Vec2>& out) const;
  void band(const std::vector<Vec2>& outer, const std::vector<Vec2>& inner, Color color);
  void bind_texture(unsigned id);

  GlProgram program_;
  unsigned vao_ = 0;
  unsigned vbo_ = 0;
  unsigned white_ = 0;  // a 1 x 1 white texture for flat colours
  unsigned bound_ = 0;
  int width_ = 1;
  int height_ = 1;
  std::vector<Vertex> vertices_;
  std::vector<Vec2> edge_, inner_;  // scratch for the rounded shapes
};

}  // namespace fps::render
