#version 400
// Patch surfaces: two-sided diffuse (UsePhong 0) or Phong lighting.

in vec3 GNormal;
in vec3 GPosition;

struct LightInfo {
  vec4 Position;   // eye space
  vec3 Intensity;
};
uniform LightInfo Light;
struct MaterialInfo {
  vec3 Ka;
  vec3 Kd;
  vec3 Ks;
  float Shininess;
};
uniform MaterialInfo Material;
uniform int UsePhong;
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
  vec3 s = normalize(Light.Position.xyz - GPosition);
  vec3 colour;
  if (UsePhong == 0) {
    // Both sides lit alike: the absolute value of the cosine.
    colour = Light.Intensity * Material.Kd * abs(dot(s, normalize(GNormal)));
  } else {
    vec3 n = GNormal;  // as interpolated, not renormalised
    float sDotN = abs(dot(s, n));
    vec3 ambient = Light.Intensity * Material.Ka;
    vec3 diffuse = Light.Intensity * Material.Kd * sDotN;
    vec3 specular = vec3(0.0);
    if (sDotN > 0.0) {
      vec3 r = reflect(-s, n);
      specular = Light.Intensity * Material.Ks *
             pow(max(dot(r, normalize(-GPosition)), 0.0), Material.Shininess);
    }
    colour = ambient + diffuse + specular;
  }
  vec4 result = vec4(colour, 1.0);
  if (HighLightAll) result = mix(result, vec4(1.0, 0.0, 0.0, 1.0), 0.6);
  FragColor = result;
}
