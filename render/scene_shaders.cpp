#include "render/scene_shaders.h"

namespace fps::render {

// A hash of a point to [0, 1) without sin(), which the software renderer computes slowly;
// spliced into the shaders that scatter cells and stars.
#define FPS_GLSL_HASH                         \
  "float hash(vec2 p) {\n"                    \
  "  vec3 q = fract(vec3(p.xyx) * 0.1031);\n" \
  "  q += dot(q, q.yzx + 33.33);\n"           \
  "  return fract((q.x + q.y) * q.z);\n"      \
  "}\n"

// Cells of 10 km are no cells: a plain surface.
const SurfacePattern kSurfacePatterns[kSurfaceCount] = {
    {{1e4f, 1e4f, 0, 0}, {0, 0, 0.08f, 0}},                 // Plain
    {{2, 2, 0, 0.012f}, {0.45f, 0.2f, 0.12f, 0}},           // Floor: 2 m tiles
    {{2, 0.75f, 0.5f, 0.015f}, {0.35f, 0.16f, 0.08f, 0}},   // Wall: 2 x 0.75 m blocks
    {{1e4f, 0.25f, 0, 0.04f}, {0.4f, 0.25f, 0.05f, 0}},     // Planks: 25 cm boards
    {{0.5f, 0.25f, 0.5f, 0.05f}, {0.45f, 0.3f, 0.05f, 0}},  // Crate
    {{1e4f, 1e4f, 0, 0}, {0, 0, 0.35f, 0.35f}},             // Figure
};

// Light is worked out per vertex: box faces are flat, so their sun and ambient are the
// same all over, and round shapes have enough vertices for it. The pattern and the fog
// are per pixel.
const char* const kShapeVertex = R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec3 color;
layout(location = 3) in float surface;
uniform mat4 view_projection;
uniform vec3 light_direction;  // the way the sunlight travels
uniform vec3 sun_colour;
uniform vec3 sky_ambient;      // ambient from straight above
uniform vec3 ground_ambient;   // bounce from straight below
uniform vec3 eye;
uniform vec4 looks[6];
out vec3 v_position;
out vec3 v_color;
out vec3 v_light;   // multiplies the surface colour
out vec3 v_shine;   // added to it
flat out int v_surface;
flat out vec3 v_normal;
void main() {
  gl_Position = view_projection * vec4(position, 1.0);
  int s = int(surface + 0.5);
  v_position = position;
  v_color = color;
  v_surface = s;
  float n_length = length(normal);
  vec3 n = normal / max(n_length, 1e-4);
  v_normal = n;
  vec3 view = normalize(eye - position);
  float diffuse = max(dot(n, -light_direction), 0.0);
  float specular = looks[s].z * pow(max(dot(n, normalize(view - light_direction)), 0.0), 24.0) * step(0.001, diffuse);
  float rim = 1.0 - max(dot(n, view), 0.0);
  vec3 ambient = mix(ground_ambient, sky_ambient, n.y * 0.5 + 0.5);
  float lit = step(0.5, n_length);  // 0: glows in its own colour
  v_light = mix(vec3(1.0), ambient + sun_colour * diffuse, lit);
  v_shine = lit * (sun_colour * specular + sky_ambient * (looks[s].w * rim * rim * rim));
}
)";

// Every surface runs the same code with its own numbers (the software renderer runs both
// sides of a branch that differs between pixels, so one path costs least): cells of
// `tiles[s].xy` metres on the plane the face lies in (odd rows shifted by `.z` of a cell),
// lines between them `.w` of a cell wide, darkened by `looks[s].x`; each cell's
// brightness varies by `.y`. The coordinates come from the world position, so the pattern
// lines up across boxes and slides past as the camera moves; fwidth() softens the lines
// to a pixel against shimmer.
const char* const kShapeFragment = R"(
in vec3 v_position;
in vec3 v_color;
in vec3 v_light;
in vec3 v_shine;
flat in int v_surface;
flat in vec3 v_normal;
uniform vec3 eye;
uniform vec3 fog_colour;
uniform float fog_density;     // per metre; 0 is no fog
uniform vec4 tiles[6];
uniform vec4 looks[6];
out vec4 colour;

)" FPS_GLSL_HASH R"(
void main() {
  vec3 p = v_position;
  vec3 a = abs(v_normal);
  // Plane coordinates: (along, up) on walls, (x, z) on floors and tops.
  vec2 plane = a.y > max(a.x, a.z) ? p.xz : vec2(a.x > a.z ? p.z : p.x, p.y);
  vec4 tile = tiles[v_surface];
  vec4 look = looks[v_surface];
  vec2 cells = plane / tile.xy;
  cells.x += tile.z * mod(floor(cells.y), 2.0);
  vec2 edge = abs(fract(cells + 0.5) - 0.5);
  vec2 blur = fwidth(cells);
  vec2 line = 1.0 - smoothstep(vec2(tile.w) - blur, vec2(tile.w) + blur, edge);
  vec3 albedo = v_color * (1.0 + look.y * (hash(floor(cells)) - 0.5)) * (1.0 - look.x * max(line.x, line.y));
  vec3 lit = albedo * v_light + v_shine;
  vec3 to_eye = eye - p;
  float d2 = dot(to_eye, to_eye) * fog_density * fog_density;
  colour = vec4(mix(lit, fog_colour, 1.0 - exp(-d2)), 1.0);
}
)";

// The blob under a character: black, its alpha falling off with the distance from the
// centre (0 to 1, carried in the colour's red).
const char* const kShadowFragment = R"(
in vec3 v_position;
in vec3 v_color;
uniform vec3 eye;
uniform float fog_density;
out vec4 colour;
void main() {
  float d = length(eye - v_position) * fog_density;
  float alpha = 0.5 * (1.0 - smoothstep(0.25, 1.0, v_color.r));
  colour = vec4(0.0, 0.0, 0.0, alpha * exp(-d * d));
}
)";

// The background: a grid of kBackgroundColumns x kBackgroundRows cells over the screen
// at the far plane, drawn after the shapes with the depth test on, so it only shades the
// pixels nothing else covered. The sky's gradient is worked out at the grid's corners.
const char* const kBackgroundVertex = R"(
uniform vec3 camera_right;   // scaled by the half width of the view at distance 1
uniform vec3 camera_up;      // scaled by its half height
uniform vec3 camera_forward;
uniform vec3 zenith;
uniform vec3 horizon;
uniform vec3 below;
uniform int flat_view;       // 1: no horizon, a gradient up the screen
uniform ivec2 grid;
out vec3 v_colour;
void main() {
  const int corner_x[6] = int[6](0, 1, 1, 0, 1, 0);
  const int corner_y[6] = int[6](0, 0, 1, 0, 1, 1);
  int cell = gl_VertexID / 6, corner = gl_VertexID % 6;
  vec2 at = vec2(float(cell % grid.x + corner_x[corner]), float(cell / grid.x + corner_y[corner])) / vec2(grid);
  vec2 ndc = at * 2.0 - 1.0;
  gl_Position = vec4(ndc, 1.0, 1.0);
  if (flat_view == 1) {
    v_colour = mix(horizon, zenith, at.y);
    return;
  }
  vec3 direction = normalize(camera_forward + ndc.x * camera_right + ndc.y * camera_up);
  v_colour = direction.y >= 0.0 ? mix(horizon, zenith, pow(direction.y, 0.7))
                                : mix(horizon, below, min(-direction.y * 4.0, 1.0));
}
)";

const char* const kSkyFragment = R"(
in vec3 v_colour;
out vec4 colour;
void main() { colour = vec4(v_colour, 1.0); }
)";

// Space behind the arcade: the gradient with a scatter of stars fixed to the screen.
const char* const kSpaceFragment = R"(
in vec3 v_colour;
out vec4 colour;
)" FPS_GLSL_HASH R"(void main() {
  vec2 cell = floor(gl_FragCoord.xy / 3.0);
  float star = step(0.996, hash(cell)) * (0.4 + 0.6 * hash(cell + 7.0));
  colour = vec4(v_colour + vec3(star), 1.0);
}
)";

}  // namespace fps::render
