#pragma once
// The GLSL sources of the 3D view: the lit shapes (surface patterns from world position,
// hemisphere ambient, sun with a little specular, distance fog) and the background behind
// them (a sky gradient for a perspective camera, a star field for an orthographic one).

namespace fps::render {

// What a vertex's `surface` attribute selects in the shape shader. Values are floats in
// the vertex stream; the shader compares them rounded.
enum class Surface {
  Plain = 0,
  Floor = 1,      // tiles with grout lines
  Wall = 2,       // offset concrete blocks
  Planks = 3,     // cover: wooden boards
  Crate = 4,      // the mission box: boards with a frame
  Figure = 5,     // characters: a soft rim so the silhouette reads against walls
  Shadow = 6,     // a blob under a character: black, alpha from the radius in colour.r
};

extern const char* const kShapeVertex;
extern const char* const kShapeFragment;
extern const char* const kBackgroundVertex;
extern const char* const kBackgroundFragment;

}  // namespace fps::render
