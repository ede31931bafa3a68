#pragma once
// The GLSL sources of the 3D view: the lit shapes (surface patterns from world position,
// hemisphere ambient, sun with a little specular, distance fog), their blob shadows and
// the background behind them (a sky gradient for a perspective
// camera, a star field for an orthographic one). The software renderer pays for every
// operation of a fragment shader on every pixel: the costly parts run per vertex.

namespace fps::render {

// What a vertex's `surface` attribute selects in the shape shader: an index into the
// pattern tables (kSurfacePatterns). A float in the vertex stream, rounded in the shader.
enum class Surface {
  Plain = 0,
  Floor = 1,   // tiles with grout lines
  Wall = 2,    // offset concrete blocks
  Planks = 3,  // cover: wooden boards
  Crate = 4,   // the mission box: boards with a frame
  Figure = 5,  // characters: shiny, with a light rim so the silhouette reads against walls
};
inline constexpr int kSurfaceCount = 6;

// The numbers of one surface's pattern (see the shape shader).
struct SurfacePattern {
  float tile[4];  // cell width and height (m), shift of odd rows, line half width (of a cell)
  float look[4];  // line darkness, cell variation, specular strength, rim light
};
extern const SurfacePattern kSurfacePatterns[kSurfaceCount];

extern const char* const kShapeVertex;
extern const char* const kShapeFragment;
extern const char* const kShadowFragment;
extern const char* const kBackgroundVertex;
extern const char* const kSkyFragment;
extern const char* const kSpaceFragment;
inline constexpr int kBackgroundColumns = 8;
inline constexpr int kBackgroundRows = 12;

}  // namespace fps::render
