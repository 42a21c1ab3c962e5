#version 400
// Palette bar: the whole colour map from left to right, black ticks at the
// first four palette values over the half towards side p1 p2, black frame.

in vec2 GBarycentric;

uniform samplerBuffer colmap;  // red, green, blue of colour i at texels 3i .. 3i + 2
uniform int colmapsiz;         // colours in the map
struct LineInfo {
  float Width;  // pixels
};
uniform LineInfo Line;

layout(location = 0) out vec4 FragColor;

// BEGIN GENERATED copy colormap
// Copied by belune-glslgen (tools/glslgen) from the region colormap of
// glsl/tri.fs; edit it there.
// Colour of x on [lo, hi]: the map's colours spread evenly over the range,
// neighbours mixed linearly, x clamped to the range.
vec3 colormap_rgb(float x, float lo, float hi) {
  float c = clamp(x, lo, hi);
  int n = colmapsiz;
  float step = 1.0;
  int p1 = 0, p2 = 0;
  if (n > 1) {
    step = (hi - lo) / float(n - 1);
    p1 = clamp(int(floor((c - lo) / step)), 0, n - 1);
    p2 = min(p1 + 1, n - 1);
  }
  float t = fract((c - lo) / step);
  vec3 c1 = vec3(texelFetch(colmap, 3 * p1).r, texelFetch(colmap, 3 * p1 + 1).r,
                 texelFetch(colmap, 3 * p1 + 2).r);
  vec3 c2 = vec3(texelFetch(colmap, 3 * p2).r, texelFetch(colmap, 3 * p2 + 1).r,
                 texelFetch(colmap, 3 * p2 + 2).r);
  return mix(c1, c2, t);
}
// END GENERATED

void main() {
  float x = GBarycentric.x;
  float y = GBarycentric.y;
  vec4 delta = fwidth(vec4(x, y, 1.0 - x, 1.0 - y));
  // Distance in pixels to the nearest side.
  float d = min(min(x / delta.x, y / delta.y), min((1.0 - x) / delta.z, (1.0 - y) / delta.w));
  int idx = x >= 0.5 ? 2 : (x >= 0.25 ? 1 : 0);
  float half_tick = 0.5 * Line.Width * delta.x;
  bool tick = abs(float(idx) / 4.0 - x) < half_tick || abs(x - float(idx + 1) / 4.0) < half_tick;
  if (tick && y > 0.5)
    FragColor = vec4(0.0, 0.0, 0.0, 1.0);
  else if (d < Line.Width)
    FragColor = vec4(0.0, 0.0, 0.0, 1.0);
  else
    FragColor = vec4(colormap_rgb(x, 0.0, 1.0), 1.0);
}
