#version 400
// Triangles: the picking colour, or the solution field at the pixel's
// parameters through the palette and the colour map, with iso-lines, or the
// shaded material colour; then the highlight, the discarding of unpicked
// elements and the anti-aliased wire lines.

in vec3 GPosition;      // eye space
in vec3 GNormal;        // eye space, interpolated
in vec3 XYZPosition;    // scene-normalised
in vec3 GEdgeDistance;  // 0 on the element's edges
in vec3 GTessDistance;  // 0 on the edges of the small triangle
in vec2 GBarycentric;   // (u, v) of the element, w = 1 - u - v

layout(location = 0) out vec4 FragColor;

struct LightInfo {
  vec4 Position;  // eye space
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
struct LineInfo {
  float Width;  // pixels
  vec4 Color;
};
uniform LineInfo Line;

uniform bool Picking;
uniform int BasePicking;
uniform int Sol;              // 1 when the element carries a field with a palette
uniform bool SolOn;
uniform bool IsoOn;
uniform samplerBuffer tex;    // control values, element e's k-th at texel e * nodes + k
uniform int solDeg;           // 0..10
uniform float Palette[5];     // ascending P0 .. P4
uniform samplerBuffer colmap; // red, green, blue of colour i at texels 3i .. 3i + 2
uniform int colmapsiz;        // colours in the map
uniform int nbrIso;           // iso-lines per palette interval
uniform int NbrUsrIso;        // user iso values in use (replace the regular ones)
uniform float UsrIso[9];
uniform float IsoWidth;       // pixels
uniform int UsePhong;         // 0 diffuse, 1 Phong, 2 toon, 3 flat
uniform bool CheckInOut;
uniform int NbrHighLight;
uniform int IdHighlight[10];
uniform bool DiscardUnPicked;
uniform bool HighLightAll;
uniform bool LineOn;
uniform bool TessOn;
uniform bool FaceOff;

// Picking number as a colour: bits 16..23 red, 8..15 green, 0..7 blue,
// 24..31 alpha, each byte divided by 255.
vec4 encode_id(int id) {
  int a = id / 16777216;
  int r = (id - a * 16777216) / 65536;
  int g = (id - a * 16777216 - r * 65536) / 256;
  int b = id - a * 16777216 - r * 65536 - g * 256;
  return vec4(float(r), float(g), float(b), float(a)) / 255.0;
}

float ctrl(int k) { return texelFetch(tex, k).r; }

// BEGIN GENERATED triangle-field
// Written by belune-latticegen (tools/latticegen) from the node orderings of
// the library; edit the generator, not this region.

// Degree 0: one value per element.
float solp0(int e) { return ctrl(e); }

// Degree 1, 3 control values. Node (i, j, k) weighs
// 1! / (i! j! k!) u^i v^j w^k; grouped by the power of u.
float solp1(int b, float u, float v, float w) {
  float pu[2];
  pu[0] = 1.0;
  pu[1] = pu[0] * u;
  float pv[2];
  pv[0] = 1.0;
  pv[1] = pv[0] * v;
  float pw[2];
  pw[0] = 1.0;
  pw[1] = pw[0] * w;
  float s0 = pw[1] * ctrl(b + 2)
           + pv[1] * ctrl(b + 1);
  float s1 = ctrl(b + 0);
  return s0
       + pu[1] * s1;
}

// Degree 2, 6 control values. Node (i, j, k) weighs
// 2! / (i! j! k!) u^i v^j w^k; grouped by the power of u.
float solp2(int b, float u, float v, float w) {
  float pu[3];
  pu[0] = 1.0;
  pu[1] = pu[0] * u;
  pu[2] = pu[1] * u;
  float pv[3];
  pv[0] = 1.0;
  pv[1] = pv[0] * v;
  pv[2] = pv[1] * v;
  float pw[3];
  pw[0] = 1.0;
  pw[1] = pw[0] * w;
  pw[2] = pw[1] * w;
  float s0 = pw[2] * ctrl(b + 2)
           + 2.0 * pv[1] * pw[1] * ctrl(b + 4)
           + pv[2] * ctrl(b + 1);
  float s1 = 2.0 * pw[1] * ctrl(b + 5)
           + 2.0 * pv[1] * ctrl(b + 3);
  float s2 = ctrl(b + 0);
  return s0
       + pu[1] * s1
       + pu[2] * s2;
}

// Degree 3, 10 control values. Node (i, j, k) weighs
// 3! / (i! j! k!) u^i v^j w^k; grouped by the power of u.
float solp3(int b, float u, float v, float w) {
  float pu[4];
  pu[0] = 1.0;
  pu[1] = pu[0] * u;
  pu[2] = pu[1] * u;
  pu[3] = pu[2] * u;
  float pv[4];
  pv[0] = 1.0;
  pv[1] = pv[0] * v;
  pv[2] = pv[1] * v;
  pv[3] = pv[2] * v;
  float pw[4];
  pw[0] = 1.0;
  pw[1] = pw[0] * w;
  pw[2] = pw[1] * w;
  pw[3] = pw[2] * w;
  float s0 = pw[3] * ctrl(b + 2)
           + 3.0 * pv[1] * pw[2] * ctrl(b + 6)
           + 3.0 * pv[2] * pw[1] * ctrl(b + 5)
           + pv[3] * ctrl(b + 1);
  float s1 = 3.0 * pw[2] * ctrl(b + 7)
           + 6.0 * pv[1] * pw[1] * ctrl(b + 9)
           + 3.0 * pv[2] * ctrl(b + 4);
  float s2 = 3.0 * pw[1] * ctrl(b + 8)
           + 3.0 * pv[1] * ctrl(b + 3);
  float s3 = ctrl(b + 0);
  return s0
       + pu[1] * s1
       + pu[2] * s2
       + pu[3] * s3;
}

// Degree 4, 15 control values. Node (i, j, k) weighs
// 4! / (i! j! k!) u^i v^j w^k; grouped by the power of u.
float solp4(int b, float u, float v, float w) {
  float pu[5];
  pu[0] = 1.0;
  pu[1] = pu[0] * u;
  pu[2] = pu[1] * u;
  pu[3] = pu[2] * u;
  pu[4] = pu[3] * u;
  float pv[5];
  pv[0] = 1.0;
  pv[1] = pv[0] * v;
  pv[2] = pv[1] * v;
  pv[3] = pv[2] * v;
  pv[4] = pv[3] * v;
  float pw[5];
  pw[0] = 1.0;
  pw[1] = pw[0] * w;
  pw[2] = pw[1] * w;
  pw[3] = pw[2] * w;
  pw[4] = pw[3] * w;
  float s0 = pw[4] * ctrl(b + 2)
           + 4.0 * pv[1] * pw[3] * ctrl(b + 8)
           + 6.0 * pv[2] * pw[2] * ctrl(b + 7)
           + 4.0 * pv[3] * pw[1] * ctrl(b + 6)
           + pv[4] * ctrl(b + 1);
  float s1 = 4.0 * pw[3] * ctrl(b + 9)
           + 12.0 * pv[1] * pw[2] * ctrl(b + 14)
           + 12.0 * pv[2] * pw[1] * ctrl(b + 13)
           + 4.0 * pv[3] * ctrl(b + 5);
  float s2 = 6.0 * pw[2] * ctrl(b + 10)
           + 12.0 * pv[1] * pw[1] * ctrl(b + 12)
           + 6.0 * pv[2] * ctrl(b + 4);
  float s3 = 4.0 * pw[1] * ctrl(b + 11)
           + 4.0 * pv[1] * ctrl(b + 3);
  float s4 = ctrl(b + 0);
  return s0
       + pu[1] * s1
       + pu[2] * s2
       + pu[3] * s3
       + pu[4] * s4;
}

// Degree 5, 21 control values. Node (i, j, k) weighs
// 5! / (i! j! k!) u^i v^j w^k; grouped by the power of u.
float solp5(int b, float u, float v, float w) {
  float pu[6];
  pu[0] = 1.0;
  pu[1] = pu[0] * u;
  pu[2] = pu[1] * u;
  pu[3] = pu[2] * u;
  pu[4] = pu[3] * u;
  pu[5] = pu[4] * u;
  float pv[6];
  pv[0] = 1.0;
  pv[1] = pv[0] * v;
  pv[2] = pv[1] * v;
  pv[3] = pv[2] * v;
  pv[4] = pv[3] * v;
  pv[5] = pv[4] * v;
  float pw[6];
  pw[0] = 1.0;
  pw[1] = pw[0] * w;
  pw[2] = pw[1] * w;
  pw[3] = pw[2] * w;
  pw[4] = pw[3] * w;
  pw[5] = pw[4] * w;
  float s0 = pw[5] * ctrl(b + 2)
           + 5.0 * pv[1] * pw[4] * ctrl(b + 10)
           + 10.0 * pv[2] * pw[3] * ctrl(b + 9)
           + 10.0 * pv[3] * pw[2] * ctrl(b + 8)
           + 5.0 * pv[4] * pw[1] * ctrl(b + 7)
           + pv[5] * ctrl(b + 1);
  float s1 = 5.0 * pw[4] * ctrl(b + 11)
           + 20.0 * pv[1] * pw[3] * ctrl(b + 17)
           + 30.0 * pv[2] * pw[2] * ctrl(b + 19)
           + 20.0 * pv[3] * pw[1] * ctrl(b + 16)
           + 5.0 * pv[4] * ctrl(b + 6);
  float s2 = 10.0 * pw[3] * ctrl(b + 12)
           + 30.0 * pv[1] * pw[2] * ctrl(b + 20)
           + 30.0 * pv[2] * pw[1] * ctrl(b + 18)
           + 10.0 * pv[3] * ctrl(b + 5);
  float s3 = 10.0 * pw[2] * ctrl(b + 13)
           + 20.0 * pv[1] * pw[1] * ctrl(b + 15)
           + 10.0 * pv[2] * ctrl(b + 4);
  float s4 = 5.0 * pw[1] * ctrl(b + 14)
           + 5.0 * pv[1] * ctrl(b + 3);
  float s5 = ctrl(b + 0);
  return s0
       + pu[1] * s1
       + pu[2] * s2
       + pu[3] * s3
       + pu[4] * s4
       + pu[5] * s5;
}

// Degree 6, 28 control values. Node (i, j, k) weighs
// 6! / (i! j! k!) u^i v^j w^k; grouped by the power of u.
float solp6(int b, float u, float v, float w) {
  float pu[7];
  pu[0] = 1.0;
  pu[1] = pu[0] * u;
  pu[2] = pu[1] * u;
  pu[3] = pu[2] * u;
  pu[4] = pu[3] * u;
  pu[5] = pu[4] * u;
  pu[6] = pu[5] * u;
  float pv[7];
  pv[0] = 1.0;
  pv[1] = pv[0] * v;
  pv[2] = pv[1] * v;
  pv[3] = pv[2] * v;
  pv[4] = pv[3] * v;
  pv[5] = pv[4] * v;
  pv[6] = pv[5] * v;
  float pw[7];
  pw[0] = 1.0;
  pw[1] = pw[0] * w;
  pw[2] = pw[1] * w;
  pw[3] = pw[2] * w;
  pw[4] = pw[3] * w;
  pw[5] = pw[4] * w;
  pw[6] = pw[5] * w;
  float s0 = pw[6] * ctrl(b + 2)
           + 6.0 * pv[1] * pw[5] * ctrl(b + 12)
           + 15.0 * pv[2] * pw[4] * ctrl(b + 11)
           + 20.0 * pv[3] * pw[3] * ctrl(b + 10)
           + 15.0 * pv[4] * pw[2] * ctrl(b + 9)
           + 6.0 * pv[5] * pw[1] * ctrl(b + 8)
           + pv[6] * ctrl(b + 1);
  float s1 = 6.0 * pw[5] * ctrl(b + 13)
           + 30.0 * pv[1] * pw[4] * ctrl(b + 20)
           + 60.0 * pv[2] * pw[3] * ctrl(b + 24)
           + 60.0 * pv[3] * pw[2] * ctrl(b + 23)
           + 30.0 * pv[4] * pw[1] * ctrl(b + 19)
           + 6.0 * pv[5] * ctrl(b + 7);
  float s2 = 15.0 * pw[4] * ctrl(b + 14)
           + 60.0 * pv[1] * pw[3] * ctrl(b + 25)
           + 90.0 * pv[2] * pw[2] * ctrl(b + 27)
           + 60.0 * pv[3] * pw[1] * ctrl(b + 22)
           + 15.0 * pv[4] * ctrl(b + 6);
  float s3 = 20.0 * pw[3] * ctrl(b + 15)
           + 60.0 * pv[1] * pw[2] * ctrl(b + 26)
           + 60.0 * pv[2] * pw[1] * ctrl(b + 21)
           + 20.0 * pv[3] * ctrl(b + 5);
  float s4 = 15.0 * pw[2] * ctrl(b + 16)
           + 30.0 * pv[1] * pw[1] * ctrl(b + 18)
           + 15.0 * pv[2] * ctrl(b + 4);
  float s5 = 6.0 * pw[1] * ctrl(b + 17)
           + 6.0 * pv[1] * ctrl(b + 3);
  float s6 = ctrl(b + 0);
  return s0
       + pu[1] * s1
       + pu[2] * s2
       + pu[3] * s3
       + pu[4] * s4
       + pu[5] * s5
       + pu[6] * s6;
}

// Degree 7, 36 control values. Node (i, j, k) weighs
// 7! / (i! j! k!) u^i v^j w^k; grouped by the power of u.
float solp7(int b, float u, float v, float w) {
  float pu[8];
  pu[0] = 1.0;
  pu[1] = pu[0] * u;
  pu[2] = pu[1] * u;
  pu[3] = pu[2] * u;
  pu[4] = pu[3] * u;
  pu[5] = pu[4] * u;
  pu[6] = pu[5] * u;
  pu[7] = pu[6] * u;
  float pv[8];
  pv[0] = 1.0;
  pv[1] = pv[0] * v;
  pv[2] = pv[1] * v;
  pv[3] = pv[2] * v;
  pv[4] = pv[3] * v;
  pv[5] = pv[4] * v;
  pv[6] = pv[5] * v;
  pv[7] = pv[6] * v;
  float pw[8];
  pw[0] = 1.0;
  pw[1] = pw[0] * w;
  pw[2] = pw[1] * w;
  pw[3] = pw[2] * w;
  pw[4] = pw[3] * w;
  pw[5] = pw[4] * w;
  pw[6] = pw[5] * w;
  pw[7] = pw[6] * w;
  float s0 = pw[7] * ctrl(b + 2)
           + 7.0 * pv[1] * pw[6] * ctrl(b + 14)
           + 21.0 * pv[2] * pw[5] * ctrl(b + 13)
           + 35.0 * pv[3] * pw[4] * ctrl(b + 12)
           + 35.0 * pv[4] * pw[3] * ctrl(b + 11)
           + 21.0 * pv[5] * pw[2] * ctrl(b + 10)
           + 7.0 * pv[6] * pw[1] * ctrl(b + 9)
           + pv[7] * ctrl(b + 1);
  float s1 = 7.0 * pw[6] * ctrl(b + 15)
           + 42.0 * pv[1] * pw[5] * ctrl(b + 23)
           + 105.0 * pv[2] * pw[4] * ctrl(b + 29)
           + 140.0 * pv[3] * pw[3] * ctrl(b + 28)
           + 105.0 * pv[4] * pw[2] * ctrl(b + 27)
           + 42.0 * pv[5] * pw[1] * ctrl(b + 22)
           + 7.0 * pv[6] * ctrl(b + 8);
  float s2 = 21.0 * pw[5] * ctrl(b + 16)
           + 105.0 * pv[1] * pw[4] * ctrl(b + 30)
           + 210.0 * pv[2] * pw[3] * ctrl(b + 35)
           + 210.0 * pv[3] * pw[2] * ctrl(b + 34)
           + 105.0 * pv[4] * pw[1] * ctrl(b + 26)
           + 21.0 * pv[5] * ctrl(b + 7);
  float s3 = 35.0 * pw[4] * ctrl(b + 17)
           + 140.0 * pv[1] * pw[3] * ctrl(b + 31)
           + 210.0 * pv[2] * pw[2] * ctrl(b + 33)
           + 140.0 * pv[3] * pw[1] * ctrl(b + 25)
           + 35.0 * pv[4] * ctrl(b + 6);
  float s4 = 35.0 * pw[3] * ctrl(b + 18)
           + 105.0 * pv[1] * pw[2] * ctrl(b + 32)
           + 105.0 * pv[2] * pw[1] * ctrl(b + 24)
           + 35.0 * pv[3] * ctrl(b + 5);
  float s5 = 21.0 * pw[2] * ctrl(b + 19)
           + 42.0 * pv[1] * pw[1] * ctrl(b + 21)
           + 21.0 * pv[2] * ctrl(b + 4);
  float s6 = 7.0 * pw[1] * ctrl(b + 20)
           + 7.0 * pv[1] * ctrl(b + 3);
  float s7 = ctrl(b + 0);
  return s0
       + pu[1] * s1
       + pu[2] * s2
       + pu[3] * s3
       + pu[4] * s4
       + pu[5] * s5
       + pu[6] * s6
       + pu[7] * s7;
}

// Degree 8, 45 control values. Node (i, j, k) weighs
// 8! / (i! j! k!) u^i v^j w^k; grouped by the power of u.
float solp8(int b, float u, float v, float w) {
  float pu[9];
  pu[0] = 1.0;
  pu[1] = pu[0] * u;
  pu[2] = pu[1] * u;
  pu[3] = pu[2] * u;
  pu[4] = pu[3] * u;
  pu[5] = pu[4] * u;
  pu[6] = pu[5] * u;
  pu[7] = pu[6] * u;
  pu[8] = pu[7] * u;
  float pv[9];
  pv[0] = 1.0;
  pv[1] = pv[0] * v;
  pv[2] = pv[1] * v;
  pv[3] = pv[2] * v;
  pv[4] = pv[3] * v;
  pv[5] = pv[4] * v;
  pv[6] = pv[5] * v;
  pv[7] = pv[6] * v;
  pv[8] = pv[7] * v;
  float pw[9];
  pw[0] = 1.0;
  pw[1] = pw[0] * w;
  pw[2] = pw[1] * w;
  pw[3] = pw[2] * w;
  pw[4] = pw[3] * w;
  pw[5] = pw[4] * w;
  pw[6] = pw[5] * w;
  pw[7] = pw[6] * w;
  pw[8] = pw[7] * w;
  float s0 = pw[8] * ctrl(b + 2)
           + 8.0 * pv[1] * pw[7] * ctrl(b + 16)
           + 28.0 * pv[2] * pw[6] * ctrl(b + 15)
           + 56.0 * pv[3] * pw[5] * ctrl(b + 14)
           + 70.0 * pv[4] * pw[4] * ctrl(b + 13)
           + 56.0 * pv[5] * pw[3] * ctrl(b + 12)
           + 28.0 * pv[6] * pw[2] * ctrl(b + 11)
           + 8.0 * pv[7] * pw[1] * ctrl(b + 10)
           + pv[8] * ctrl(b + 1);
  float s1 = 8.0 * pw[7] * ctrl(b + 17)
           + 56.0 * pv[1] * pw[6] * ctrl(b + 26)
           + 168.0 * pv[2] * pw[5] * ctrl(b + 34)
           + 280.0 * pv[3] * pw[4] * ctrl(b + 33)
           + 280.0 * pv[4] * pw[3] * ctrl(b + 32)
           + 168.0 * pv[5] * pw[2] * ctrl(b + 31)
           + 56.0 * pv[6] * pw[1] * ctrl(b + 25)
           + 8.0 * pv[7] * ctrl(b + 9);
  float s2 = 28.0 * pw[6] * ctrl(b + 18)
           + 168.0 * pv[1] * pw[5] * ctrl(b + 35)
           + 420.0 * pv[2] * pw[4] * ctrl(b + 41)
           + 560.0 * pv[3] * pw[3] * ctrl(b + 43)
           + 420.0 * pv[4] * pw[2] * ctrl(b + 40)
           + 168.0 * pv[5] * pw[1] * ctrl(b + 30)
           + 28.0 * pv[6] * ctrl(b + 8);
  float s3 = 56.0 * pw[5] * ctrl(b + 19)
           + 280.0 * pv[1] * pw[4] * ctrl(b + 36)
           + 560.0 * pv[2] * pw[3] * ctrl(b + 44)
           + 560.0 * pv[3] * pw[2] * ctrl(b + 42)
           + 280.0 * pv[4] * pw[1] * ctrl(b + 29)
           + 56.0 * pv[5] * ctrl(b + 7);
  float s4 = 70.0 * pw[4] * ctrl(b + 20)
           + 280.0 * pv[1] * pw[3] * ctrl(b + 37)
           + 420.0 * pv[2] * pw[2] * ctrl(b + 39)
           + 280.0 * pv[3] * pw[1] * ctrl(b + 28)
           + 70.0 * pv[4] * ctrl(b + 6);
  float s5 = 56.0 * pw[3] * ctrl(b + 21)
           + 168.0 * pv[1] * pw[2] * ctrl(b + 38)
           + 168.0 * pv[2] * pw[1] * ctrl(b + 27)
           + 56.0 * pv[3] * ctrl(b + 5);
  float s6 = 28.0 * pw[2] * ctrl(b + 22)
           + 56.0 * pv[1] * pw[1] * ctrl(b + 24)
           + 28.0 * pv[2] * ctrl(b + 4);
  float s7 = 8.0 * pw[1] * ctrl(b + 23)
           + 8.0 * pv[1] * ctrl(b + 3);
  float s8 = ctrl(b + 0);
  return s0
       + pu[1] * s1
       + pu[2] * s2
       + pu[3] * s3
       + pu[4] * s4
       + pu[5] * s5
       + pu[6] * s6
       + pu[7] * s7
       + pu[8] * s8;
}

// Degree 9, 55 control values. Node (i, j, k) weighs
// 9! / (i! j! k!) u^i v^j w^k; grouped by the power of u.
float solp9(int b, float u, float v, float w) {
  float pu[10];
  pu[0] = 1.0;
  pu[1] = pu[0] * u;
  pu[2] = pu[1] * u;
  pu[3] = pu[2] * u;
  pu[4] = pu[3] * u;
  pu[5] = pu[4] * u;
  pu[6] = pu[5] * u;
  pu[7] = pu[6] * u;
  pu[8] = pu[7] * u;
  pu[9] = pu[8] * u;
  float pv[10];
  pv[0] = 1.0;
  pv[1] = pv[0] * v;
  pv[2] = pv[1] * v;
  pv[3] = pv[2] * v;
  pv[4] = pv[3] * v;
  pv[5] = pv[4] * v;
  pv[6] = pv[5] * v;
  pv[7] = pv[6] * v;
  pv[8] = pv[7] * v;
  pv[9] = pv[8] * v;
  float pw[10];
  pw[0] = 1.0;
  pw[1] = pw[0] * w;
  pw[2] = pw[1] * w;
  pw[3] = pw[2] * w;
  pw[4] = pw[3] * w;
  pw[5] = pw[4] * w;
  pw[6] = pw[5] * w;
  pw[7] = pw[6] * w;
  pw[8] = pw[7] * w;
  pw[9] = pw[8] * w;
  float s0 = pw[9] * ctrl(b + 2)
           + 9.0 * pv[1] * pw[8] * ctrl(b + 18)
           + 36.0 * pv[2] * pw[7] * ctrl(b + 17)
           + 84.0 * pv[3] * pw[6] * ctrl(b + 16)
           + 126.0 * pv[4] * pw[5] * ctrl(b + 15)
           + 126.0 * pv[5] * pw[4] * ctrl(b + 14)
           + 84.0 * pv[6] * pw[3] * ctrl(b + 13)
           + 36.0 * pv[7] * pw[2] * ctrl(b + 12)
           + 9.0 * pv[8] * pw[1] * ctrl(b + 11)
           + pv[9] * ctrl(b + 1);
  float s1 = 9.0 * pw[8] * ctrl(b + 19)
           + 72.0 * pv[1] * pw[7] * ctrl(b + 29)
           + 252.0 * pv[2] * pw[6] * ctrl(b + 39)
           + 504.0 * pv[3] * pw[5] * ctrl(b + 38)
           + 630.0 * pv[4] * pw[4] * ctrl(b + 37)
           + 504.0 * pv[5] * pw[3] * ctrl(b + 36)
           + 252.0 * pv[6] * pw[2] * ctrl(b + 35)
           + 72.0 * pv[7] * pw[1] * ctrl(b + 28)
           + 9.0 * pv[8] * ctrl(b + 10);
  float s2 = 36.0 * pw[7] * ctrl(b + 20)
           + 252.0 * pv[1] * pw[6] * ctrl(b + 40)
           + 756.0 * pv[2] * pw[5] * ctrl(b + 47)
           + 1260.0 * pv[3] * pw[4] * ctrl(b + 51)
           + 1260.0 * pv[4] * pw[3] * ctrl(b + 50)
           + 756.0 * pv[5] * pw[2] * ctrl(b + 46)
           + 252.0 * pv[6] * pw[1] * ctrl(b + 34)
           + 36.0 * pv[7] * ctrl(b + 9);
  float s3 = 84.0 * pw[6] * ctrl(b + 21)
           + 504.0 * pv[1] * pw[5] * ctrl(b + 41)
           + 1260.0 * pv[2] * pw[4] * ctrl(b + 52)
           + 1680.0 * pv[3] * pw[3] * ctrl(b + 54)
           + 1260.0 * pv[4] * pw[2] * ctrl(b + 49)
           + 504.0 * pv[5] * pw[1] * ctrl(b + 33)
           + 84.0 * pv[6] * ctrl(b + 8);
  float s4 = 126.0 * pw[5] * ctrl(b + 22)
           + 630.0 * pv[1] * pw[4] * ctrl(b + 42)
           + 1260.0 * pv[2] * pw[3] * ctrl(b + 53)
           + 1260.0 * pv[3] * pw[2] * ctrl(b + 48)
           + 630.0 * pv[4] * pw[1] * ctrl(b + 32)
           + 126.0 * pv[5] * ctrl(b + 7);
  float s5 = 126.0 * pw[4] * ctrl(b + 23)
           + 504.0 * pv[1] * pw[3] * ctrl(b + 43)
           + 756.0 * pv[2] * pw[2] * ctrl(b + 45)
           + 504.0 * pv[3] * pw[1] * ctrl(b + 31)
           + 126.0 * pv[4] * ctrl(b + 6);
  float s6 = 84.0 * pw[3] * ctrl(b + 24)
           + 252.0 * pv[1] * pw[2] * ctrl(b + 44)
           + 252.0 * pv[2] * pw[1] * ctrl(b + 30)
           + 84.0 * pv[3] * ctrl(b + 5);
  float s7 = 36.0 * pw[2] * ctrl(b + 25)
           + 72.0 * pv[1] * pw[1] * ctrl(b + 27)
           + 36.0 * pv[2] * ctrl(b + 4);
  float s8 = 9.0 * pw[1] * ctrl(b + 26)
           + 9.0 * pv[1] * ctrl(b + 3);
  float s9 = ctrl(b + 0);
  return s0
       + pu[1] * s1
       + pu[2] * s2
       + pu[3] * s3
       + pu[4] * s4
       + pu[5] * s5
       + pu[6] * s6
       + pu[7] * s7
       + pu[8] * s8
       + pu[9] * s9;
}

// Degree 10, 66 control values. Node (i, j, k) weighs
// 10! / (i! j! k!) u^i v^j w^k; grouped by the power of u.
float solp10(int b, float u, float v, float w) {
  float pu[11];
  pu[0] = 1.0;
  pu[1] = pu[0] * u;
  pu[2] = pu[1] * u;
  pu[3] = pu[2] * u;
  pu[4] = pu[3] * u;
  pu[5] = pu[4] * u;
  pu[6] = pu[5] * u;
  pu[7] = pu[6] * u;
  pu[8] = pu[7] * u;
  pu[9] = pu[8] * u;
  pu[10] = pu[9] * u;
  float pv[11];
  pv[0] = 1.0;
  pv[1] = pv[0] * v;
  pv[2] = pv[1] * v;
  pv[3] = pv[2] * v;
  pv[4] = pv[3] * v;
  pv[5] = pv[4] * v;
  pv[6] = pv[5] * v;
  pv[7] = pv[6] * v;
  pv[8] = pv[7] * v;
  pv[9] = pv[8] * v;
  pv[10] = pv[9] * v;
  float pw[11];
  pw[0] = 1.0;
  pw[1] = pw[0] * w;
  pw[2] = pw[1] * w;
  pw[3] = pw[2] * w;
  pw[4] = pw[3] * w;
  pw[5] = pw[4] * w;
  pw[6] = pw[5] * w;
  pw[7] = pw[6] * w;
  pw[8] = pw[7] * w;
  pw[9] = pw[8] * w;
  pw[10] = pw[9] * w;
  float s0 = pw[10] * ctrl(b + 2)
           + 10.0 * pv[1] * pw[9] * ctrl(b + 20)
           + 45.0 * pv[2] * pw[8] * ctrl(b + 19)
           + 120.0 * pv[3] * pw[7] * ctrl(b + 18)
           + 210.0 * pv[4] * pw[6] * ctrl(b + 17)
           + 252.0 * pv[5] * pw[5] * ctrl(b + 16)
           + 210.0 * pv[6] * pw[4] * ctrl(b + 15)
           + 120.0 * pv[7] * pw[3] * ctrl(b + 14)
           + 45.0 * pv[8] * pw[2] * ctrl(b + 13)
           + 10.0 * pv[9] * pw[1] * ctrl(b + 12)
           + pv[10] * ctrl(b + 1);
  float s1 = 10.0 * pw[9] * ctrl(b + 21)
           + 90.0 * pv[1] * pw[8] * ctrl(b + 32)
           + 360.0 * pv[2] * pw[7] * ctrl(b + 44)
           + 840.0 * pv[3] * pw[6] * ctrl(b + 43)
           + 1260.0 * pv[4] * pw[5] * ctrl(b + 42)
           + 1260.0 * pv[5] * pw[4] * ctrl(b + 41)
           + 840.0 * pv[6] * pw[3] * ctrl(b + 40)
           + 360.0 * pv[7] * pw[2] * ctrl(b + 39)
           + 90.0 * pv[8] * pw[1] * ctrl(b + 31)
           + 10.0 * pv[9] * ctrl(b + 11);
  float s2 = 45.0 * pw[8] * ctrl(b + 22)
           + 360.0 * pv[1] * pw[7] * ctrl(b + 45)
           + 1260.0 * pv[2] * pw[6] * ctrl(b + 53)
           + 2520.0 * pv[3] * pw[5] * ctrl(b + 59)
           + 3150.0 * pv[4] * pw[4] * ctrl(b + 58)
           + 2520.0 * pv[5] * pw[3] * ctrl(b + 57)
           + 1260.0 * pv[6] * pw[2] * ctrl(b + 52)
           + 360.0 * pv[7] * pw[1] * ctrl(b + 38)
           + 45.0 * pv[8] * ctrl(b + 10);
  float s3 = 120.0 * pw[7] * ctrl(b + 23)
           + 840.0 * pv[1] * pw[6] * ctrl(b + 46)
           + 2520.0 * pv[2] * pw[5] * ctrl(b + 60)
           + 4200.0 * pv[3] * pw[4] * ctrl(b + 65)
           + 4200.0 * pv[4] * pw[3] * ctrl(b + 64)
           + 2520.0 * pv[5] * pw[2] * ctrl(b + 56)
           + 840.0 * pv[6] * pw[1] * ctrl(b + 37)
           + 120.0 * pv[7] * ctrl(b + 9);
  float s4 = 210.0 * pw[6] * ctrl(b + 24)
           + 1260.0 * pv[1] * pw[5] * ctrl(b + 47)
           + 3150.0 * pv[2] * pw[4] * ctrl(b + 61)
           + 4200.0 * pv[3] * pw[3] * ctrl(b + 63)
           + 3150.0 * pv[4] * pw[2] * ctrl(b + 55)
           + 1260.0 * pv[5] * pw[1] * ctrl(b + 36)
           + 210.0 * pv[6] * ctrl(b + 8);
  float s5 = 252.0 * pw[5] * ctrl(b + 25)
           + 1260.0 * pv[1] * pw[4] * ctrl(b + 48)
           + 2520.0 * pv[2] * pw[3] * ctrl(b + 62)
           + 2520.0 * pv[3] * pw[2] * ctrl(b + 54)
           + 1260.0 * pv[4] * pw[1] * ctrl(b + 35)
           + 252.0 * pv[5] * ctrl(b + 7);
  float s6 = 210.0 * pw[4] * ctrl(b + 26)
           + 840.0 * pv[1] * pw[3] * ctrl(b + 49)
           + 1260.0 * pv[2] * pw[2] * ctrl(b + 51)
           + 840.0 * pv[3] * pw[1] * ctrl(b + 34)
           + 210.0 * pv[4] * ctrl(b + 6);
  float s7 = 120.0 * pw[3] * ctrl(b + 27)
           + 360.0 * pv[1] * pw[2] * ctrl(b + 50)
           + 360.0 * pv[2] * pw[1] * ctrl(b + 33)
           + 120.0 * pv[3] * ctrl(b + 5);
  float s8 = 45.0 * pw[2] * ctrl(b + 28)
           + 90.0 * pv[1] * pw[1] * ctrl(b + 30)
           + 45.0 * pv[2] * ctrl(b + 4);
  float s9 = 10.0 * pw[1] * ctrl(b + 29)
           + 10.0 * pv[1] * ctrl(b + 3);
  float s10 = ctrl(b + 0);
  return s0
       + pu[1] * s1
       + pu[2] * s2
       + pu[3] * s3
       + pu[4] * s4
       + pu[5] * s5
       + pu[6] * s6
       + pu[7] * s7
       + pu[8] * s8
       + pu[9] * s9
       + pu[10] * s10;
}

// Field of element e of degree d at (u, v, 1 - u - v); 0 for a degree
// outside 0..10. Control value k is texel e * nodes + k.
float triangleField(int d, int e, float u, float v) {
  float w = 1.0 - u - v;
  switch (d) {
  case 0: return solp0(e);
  case 1: return solp1(e * 3, u, v, w);
  case 2: return solp2(e * 6, u, v, w);
  case 3: return solp3(e * 10, u, v, w);
  case 4: return solp4(e * 15, u, v, w);
  case 5: return solp5(e * 21, u, v, w);
  case 6: return solp6(e * 28, u, v, w);
  case 7: return solp7(e * 36, u, v, w);
  case 8: return solp8(e * 45, u, v, w);
  case 9: return solp9(e * 55, u, v, w);
  case 10: return solp10(e * 66, u, v, w);
  }
  return 0.0;
}
// END GENERATED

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

// ---- shading: kd is the material's diffuse colour or the field colour ----

float toonDiffuse;   // banded diffuse factor of the toon model
float toonSpecular;  // banded specular factor of the toon model

float stepmix(float e0, float e1, float E, float x) {
  return mix(e0, e1, clamp(0.5 * (x - e0 + E) / E, 0.0, 1.0));
}

// The toon bands, with their derivatives: called in uniform control flow.
void toonTerms(vec3 normal) {
  const float A = 0.1, B = 0.3, C = 0.6, D = 1.0;
  vec3 N = normalize(normal);
  vec3 L = normalize(vec3(0.25, 0.25, 1.0));
  vec3 H = normalize(L + vec3(0.0, 0.0, 1.0));
  float df = max(0.0, dot(N, L));
  float sf = pow(max(0.0, dot(N, H)), Material.Shininess);
  float E = fwidth(df);
  float Es = fwidth(sf);
  if (df > A - E && df < A + E)
    df = stepmix(A, B, E, df);
  else if (df > B - E && df < B + E)
    df = stepmix(B, C, E, df);
  else if (df > C - E && df < C + E)
    df = stepmix(C, D, E, df);
  else if (df < A)
    df = 0.0;
  else if (df < B)
    df = B;
  else if (df < C)
    df = C;
  else
    df = D;
  if (sf > 0.5 - Es && sf < 0.5 + Es)
    sf = smoothstep(0.5 - Es, 0.5 + Es, sf);
  else
    sf = step(0.5, sf);
  toonDiffuse = df;
  toonSpecular = sf;
}

vec3 shade(vec3 kd, vec3 normal) {
  vec3 s = normalize(Light.Position.xyz - GPosition);
  if (UsePhong == 0) return Light.Intensity * kd * max(dot(s, normalize(normal)), 0.0);
  if (UsePhong == 1) {
    vec3 n = normal;  // as interpolated, not renormalised
    float sDotN = dot(s, n);
    vec3 colour = Light.Intensity * Material.Ka + Light.Intensity * kd * max(sDotN, 0.0);
    if (sDotN > 0.0) {
      vec3 r = reflect(-s, n);
      colour += Light.Intensity * Material.Ks *
                pow(max(dot(r, normalize(-GPosition)), 0.0), Material.Shininess);
    }
    return colour;
  }
  if (UsePhong == 2) return Material.Ka + toonDiffuse * kd + toonSpecular * Material.Ks;
  return kd;
}

// Material colour with the front (red) / back (blue) tint.
vec4 materialColour(vec3 normal) {
  vec4 colour = vec4(shade(Material.Kd, normal), 1.0);
  if (CheckInOut)
    colour = mix(colour, gl_FrontFacing ? vec4(1.0, 0.0, 0.0, 1.0) : vec4(0.0, 0.0, 1.0, 1.0), 0.7);
  return colour;
}

// ---- palette and iso-lines ----

// The iso values just below (val1) and just above (val2) s in palette
// interval idx; with user iso values, the one s lies on. The palette
// values bounding the interval stand when no level applies, so an empty or
// negative count or a NaN value never draws a line of its own.
void isoValues(float s, int idx, float dsol, out float val1, out float val2) {
  float lo = Palette[idx - 1];
  float hi = Palette[idx];
  val1 = lo;
  val2 = hi;
  if (NbrUsrIso > 0) {
    val1 = UsrIso[0];
    val2 = UsrIso[0];
    for (int i = 0; i < NbrUsrIso && i < 9; i++)
      if (abs(s - UsrIso[i]) < 0.5 * IsoWidth * dsol) {
        val1 = UsrIso[i];
        val2 = UsrIso[i];
      }
    return;
  }
  float m = float(nbrIso);
  for (int i = 0; i < nbrIso && i < 9; i++) {
    float level = ((m - float(i)) / m) * lo + (float(i) / m) * hi;
    if (s >= level) {
      val1 = level;
      val2 = ((m - float(i + 1)) / m) * lo + (float(i + 1) / m) * hi;
    }
  }
}

void main() {
  // Every derivative is taken here, in uniform control flow, before any
  // discard or branch on the primitive.
  bool field = Sol == 1 && (SolOn || IsoOn);
  float s = 0.0;
  int idx = 1;
  float kc = 0.0;
  if (field) {
    s = triangleField(solDeg, gl_PrimitiveID, GBarycentric.x, GBarycentric.y);
    if (isnan(s) || s <= Palette[0]) {
      s = Palette[0];
      idx = 1;
    } else if (s >= Palette[4]) {
      s = Palette[4];
      idx = 4;
    } else {
      for (int i = 1; i <= 4; i++)
        if (s >= Palette[i - 1]) idx = i;
    }
    // An interval of no width (a palette of a narrow float range) has no
    // fraction to give.
    float width = Palette[idx] - Palette[idx - 1];
    kc = width > 0.0 ? (s - Palette[idx - 1]) / width : 0.0;
  }
  float dsol = fwidth(s);
  vec3 wire = TessOn ? GTessDistance : GEdgeDistance;
  vec3 pixels = wire / fwidth(wire);  // distance to each edge in pixels
  vec3 normal = gl_FrontFacing ? GNormal : -GNormal;
  if (UsePhong == 2) toonTerms(normal);

  if (Picking) {
    FragColor = encode_id(BasePicking + gl_PrimitiveID);
    return;
  }

  vec4 colour = vec4(0.0, 0.0, 0.0, 1.0);
  if (field) {
    float val1, val2;
    isoValues(s, idx, dsol, val1, val2);
    vec3 rgb = vec3(0.0);
    if (SolOn) rgb = colormap_rgb(float(idx - 1) + kc, 0.0, 4.0);
    if (IsoOn) {
      float halfWidth = 0.5 * IsoWidth * dsol;
      bool onIso = abs(s - val1) < halfWidth || abs(s - val2) < halfWidth;
      if (onIso && SolOn)
        rgb = vec3(0.0);
      else if (onIso)
        colour = vec4(shade(colormap_rgb(float(idx - 1) + kc, 0.0, 4.0), normal), 1.0);
      else if (!SolOn)
        colour = materialColour(normal);
    }
    if (SolOn) colour = vec4(shade(rgb, normal), 1.0);
  } else {
    colour = materialColour(normal);
  }

  bool found = false;
  for (int i = 0; i < NbrHighLight && i < 10; i++)
    if (gl_PrimitiveID == IdHighlight[i]) found = true;
  if (found) colour = vec4(0.0, 1.0, 1.0, 1.0);
  if (DiscardUnPicked && !found) discard;
  if (HighLightAll) colour = mix(colour, vec4(1.0, 0.0, 0.0, 1.0), 0.6);
  if (!LineOn && !TessOn) {
    FragColor = colour;
    return;
  }

  float d = min(min(pixels.x, pixels.y), pixels.z);
  float mixVal;
  if (d < Line.Width - 1.0) {
    mixVal = 1.0;
  } else if (d > Line.Width + 1.0) {
    if (FaceOff) discard;
    mixVal = 0.0;
  } else {
    float x = d - (Line.Width - 1.0);
    mixVal = exp2(-2.0 * x * x);
  }
  FragColor = mix(colour, Line.Color, mixVal);
}
