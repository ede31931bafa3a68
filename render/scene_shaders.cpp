#include "render/scene_shaders.h"

namespace fps::render {

const char* const kShapeVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec3 color;
layout(location = 3) in float surface;
uniform mat4 view_projection;
out vec3 v_position;
out vec3 v_normal;
out vec3 v_color;
flat out int v_surface;
void main() {
  gl_Position = view_projection * vec4(position, 1.0);
  v_position = position;
  v_normal = normal;
  v_color = color;
  v_surface = int(surface + 0.5);
}
)";

// A zero normal marks a glowing (unlit) vertex. Patterns take their coordinates from the
// world position on the plane the face lies in, so tiles line up across boxes and slide
// past as the camera moves; fwidth() widens the lines' edges to one pixel against shimmer.
const char* const kShapeFragment = R"(#version 330 core
in vec3 v_position;
in vec3 v_normal;
in vec3 v_color;
flat in int v_surface;
uniform vec3 light_direction;  // the way the sunlight travels
uniform vec3 sun_colour;
uniform vec3 sky_ambient;      // ambient from straight above
uniform vec3 ground_ambient;   // bounce from straight below
uniform vec3 eye;
uniform vec3 fog_colour;
uniform float fog_density;     // per metre; 0 is no fog
out vec4 colour;

float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float noise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  f = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), f.x), mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), f.x), f.y);
}
// 1 on the lines at whole values of p, `half_width` wide each side.
float grid(vec2 p, float half_width) {
  vec2 d = abs(fract(p + 0.5) - 0.5);
  vec2 w = fwidth(p);
  vec2 l = 1.0 - smoothstep(vec2(half_width) - w, vec2(half_width) + w, d);
  return max(l.x, l.y);
}
float fog(float distance) {
  float d = distance * fog_density;
  return 1.0 - exp(-d * d);
}

void main() {
  float distance = length(eye - v_position);
  if (v_surface == 6) {
    float alpha = 0.5 * (1.0 - smoothstep(0.25, 1.0, v_color.r));
    colour = vec4(0.0, 0.0, 0.0, alpha * (1.0 - fog(distance)));
    return;
  }
  float n_length = length(v_normal);
  if (n_length < 0.5) { colour = vec4(v_color, 1.0); return; }
  vec3 n = v_normal / n_length;
  vec3 p = v_position;
  vec3 a = abs(n);
  // Plane coordinates: (along, up) on walls, (x, z) on floors and tops.
  vec2 plane = a.y > max(a.x, a.z) ? p.xz : vec2(a.x > a.z ? p.z : p.x, p.y);
  vec3 albedo = v_color;
  float shine = 0.08;
  if (v_surface == 1) {
    vec2 tile = plane / 2.0;
    vec2 cell = floor(tile);
    albedo *= 0.9 + 0.1 * hash(cell) + 0.06 * mod(cell.x + cell.y, 2.0);
    albedo *= 0.88 + 0.24 * noise(plane * 0.45);
    albedo *= 1.0 - 0.45 * grid(tile, 0.012);
    shine = 0.12;
  } else if (v_surface == 2) {
    vec2 block = vec2(plane.x / 2.0, plane.y / 0.75);
    block.x += 0.5 * mod(floor(block.y), 2.0);
    albedo *= 0.92 + 0.12 * hash(floor(block));
    albedo *= 0.9 + 0.2 * noise(plane * vec2(0.8, 1.6));
    albedo *= 1.0 - 0.35 * grid(block, 0.015);
  } else if (v_surface == 3 || v_surface == 4) {
    float board = plane.y / 0.25;
    albedo *= 0.85 + 0.2 * hash(vec2(floor(board), 3.0));
    albedo *= 0.92 + 0.16 * noise(vec2(plane.x * 6.0, board * 1.5));
    albedo *= 1.0 - 0.4 * grid(vec2(0.5, board), 0.04);
    shine = 0.05;
  } else if (v_surface == 5) {
    shine = 0.35;
  }
  float diffuse = max(dot(n, -light_direction), 0.0);
  vec3 ambient = mix(ground_ambient, sky_ambient, n.y * 0.5 + 0.5);
  vec3 view = (eye - p) / max(distance, 1e-4);
  vec3 half_way = normalize(view - light_direction);
  float specular = shine * pow(max(dot(n, half_way), 0.0), 24.0) * step(0.0, diffuse);
  vec3 lit = albedo * (ambient + sun_colour * diffuse) + sun_colour * specular;
  if (v_surface == 5) {
    // A light rim where the surface turns away from the eye.
    float rim = 1.0 - max(dot(n, view), 0.0);
    lit += sky_ambient * 0.35 * rim * rim * rim;
  }
  colour = vec4(mix(lit, fog_colour, fog(distance)), 1.0);
}
)";

// One triangle that covers the screen at the far plane: drawn after the shapes with the
// depth test on, it only shades the pixels nothing else covered.
const char* const kBackgroundVertex = R"(#version 330 core
void main() {
  vec2 corner = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
  gl_Position = vec4(corner, 1.0, 1.0);
}
)";

const char* const kBackgroundFragment = R"(#version 330 core
uniform vec2 viewport;
uniform vec3 camera_right;   // scaled by the half width of the view at distance 1
uniform vec3 camera_up;      // scaled by its half height
uniform vec3 camera_forward;
uniform vec3 zenith;
uniform vec3 horizon;
uniform vec3 below;
uniform int stars;           // 1: a dark field with stars (orthographic views)
out vec4 colour;
float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
void main() {
  vec2 ndc = gl_FragCoord.xy / viewport * 2.0 - 1.0;
  if (stars == 1) {
    vec2 cell = floor(gl_FragCoord.xy / 3.0);
    float h = hash(cell);
    float star = step(0.996, h) * (0.4 + 0.6 * hash(cell + 7.0));
    vec3 base = mix(horizon, zenith, ndc.y * 0.5 + 0.5);
    colour = vec4(base + vec3(star), 1.0);
    return;
  }
  vec3 direction = normalize(camera_forward + ndc.x * camera_right + ndc.y * camera_up);
  vec3 sky = direction.y >= 0.0 ? mix(horizon, zenith, pow(direction.y, 0.7))
                                : mix(horizon, below, min(-direction.y * 4.0, 1.0));
  colour = vec4(sky, 1.0);
}
)";

}  // namespace fps::render
