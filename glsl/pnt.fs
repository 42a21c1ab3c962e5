#version 400
// Round points; square ones carrying their number while picking.

struct MaterialInfo {
  vec3 Kd;
};
uniform MaterialInfo Material;
uniform bool Picking;
uniform int BasePicking;
uniform bool HighLightAll;

layout(location = 0) out vec4 FragColor;

// BEGIN GENERATED copy picking
// Copied by belune-glslgen (tools/glslgen) from the region picking of
// glsl/tri.fs; edit it there.
// Picking number as a colour: bits 16..23 red, 8..15 green, 0..7 blue,
// 24..31 alpha, each byte divided by 255.
vec4 encode_id(int id) {
  int a = id / 16777216;
  int r = (id - a * 16777216) / 65536;
  int g = (id - a * 16777216 - r * 65536) / 256;
  int b = id - a * 16777216 - r * 65536 - g * 256;
  return vec4(float(r), float(g), float(b), float(a)) / 255.0;
}
// END GENERATED

void main() {
  if (Picking) {
    FragColor = encode_id(BasePicking + gl_PrimitiveID);
    return;
  }
  if (length(gl_PointCoord - vec2(0.5)) > 0.5) discard;
  vec4 colour = vec4(Material.Kd, 1.0);
  if (HighLightAll) colour = mix(colour, vec4(1.0, 0.0, 0.0, 1.0), 0.6);
  FragColor = colour;
}
