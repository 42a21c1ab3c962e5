#version 400
// Quadrilaterals: the picking colour, or the solution field at the pixel's
// parameters through the palette and the colour map, with iso-lines, or the
// shaded material colour; then the highlight, the discarding of unpicked
// elements and the anti-aliased wire lines.

in vec3 GPosition;      // eye space
in vec3 GNormal;        // eye space, interpolated
in vec3 XYZPosition;    // scene-normalised
in vec4 GEdgeDistance;  // (1 - u, 1 - v, u, v): 0 on the element's edges
in vec4 GTessDistance;  // first three: 0 on the edges of the small triangle
in vec2 GBarycentric;   // (u, v) of the element in the unit square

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
uniform int TypePrim;        // tessellation edges: 0 the small triangle's three, 1 all four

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

// BEGIN GENERATED quadrilateral-field
// Written by belune-latticegen (tools/latticegen) from the node orderings of
// the library; edit the generator, not this region.

// Degree 0: one value per element.
float solp0(int e) { return ctrl(e); }

// Degree 1, 4 control values. Node (i, j) weighs
// C(1, i) u^i (1 - u)^(1 - i) C(1, j) v^j (1 - v)^(1 - j).
float solq1(int b, float u, float v) {
  float pu[2];
  pu[0] = 1.0;
  pu[1] = pu[0] * u;
  float ru[2];
  ru[0] = 1.0;
  ru[1] = ru[0] * (1.0 - u);
  float bu[2];
  bu[0] = ru[1];
  bu[1] = pu[1];
  float pv[2];
  pv[0] = 1.0;
  pv[1] = pv[0] * v;
  float rv[2];
  rv[0] = 1.0;
  rv[1] = rv[0] * (1.0 - v);
  float bv[2];
  bv[0] = rv[1];
  bv[1] = pv[1];
  return bu[0] * (bv[0] * ctrl(b + 0)
                  + bv[1] * ctrl(b + 3))
       + bu[1] * (bv[0] * ctrl(b + 1)
                  + bv[1] * ctrl(b + 2));
}

// Degree 2, 9 control values. Node (i, j) weighs
// C(2, i) u^i (1 - u)^(2 - i) C(2, j) v^j (1 - v)^(2 - j).
float solq2(int b, float u, float v) {
  float pu[3];
  pu[0] = 1.0;
  pu[1] = pu[0] * u;
  pu[2] = pu[1] * u;
  float ru[3];
  ru[0] = 1.0;
  ru[1] = ru[0] * (1.0 - u);
  ru[2] = ru[1] * (1.0 - u);
  float bu[3];
  bu[0] = ru[2];
  bu[1] = 2.0 * pu[1] * ru[1];
  bu[2] = pu[2];
  float pv[3];
  pv[0] = 1.0;
  pv[1] = pv[0] * v;
  pv[2] = pv[1] * v;
  float rv[3];
  rv[0] = 1.0;
  rv[1] = rv[0] * (1.0 - v);
  rv[2] = rv[1] * (1.0 - v);
  float bv[3];
  bv[0] = rv[2];
  bv[1] = 2.0 * pv[1] * rv[1];
  bv[2] = pv[2];
  return bu[0] * (bv[0] * ctrl(b + 0)
                  + bv[1] * ctrl(b + 7)
                  + bv[2] * ctrl(b + 3))
       + bu[1] * (bv[0] * ctrl(b + 4)
                  + bv[1] * ctrl(b + 8)
                  + bv[2] * ctrl(b + 6))
       + bu[2] * (bv[0] * ctrl(b + 1)
                  + bv[1] * ctrl(b + 5)
                  + bv[2] * ctrl(b + 2));
}

// Degree 3, 16 control values. Node (i, j) weighs
// C(3, i) u^i (1 - u)^(3 - i) C(3, j) v^j (1 - v)^(3 - j).
float solq3(int b, float u, float v) {
  float pu[4];
  pu[0] = 1.0;
  pu[1] = pu[0] * u;
  pu[2] = pu[1] * u;
  pu[3] = pu[2] * u;
  float ru[4];
  ru[0] = 1.0;
  ru[1] = ru[0] * (1.0 - u);
  ru[2] = ru[1] * (1.0 - u);
  ru[3] = ru[2] * (1.0 - u);
  float bu[4];
  bu[0] = ru[3];
  bu[1] = 3.0 * pu[1] * ru[2];
  bu[2] = 3.0 * pu[2] * ru[1];
  bu[3] = pu[3];
  float pv[4];
  pv[0] = 1.0;
  pv[1] = pv[0] * v;
  pv[2] = pv[1] * v;
  pv[3] = pv[2] * v;
  float rv[4];
  rv[0] = 1.0;
  rv[1] = rv[0] * (1.0 - v);
  rv[2] = rv[1] * (1.0 - v);
  rv[3] = rv[2] * (1.0 - v);
  float bv[4];
  bv[0] = rv[3];
  bv[1] = 3.0 * pv[1] * rv[2];
  bv[2] = 3.0 * pv[2] * rv[1];
  bv[3] = pv[3];
  return bu[0] * (bv[0] * ctrl(b + 0)
                  + bv[1] * ctrl(b + 11)
                  + bv[2] * ctrl(b + 10)
                  + bv[3] * ctrl(b + 3))
       + bu[1] * (bv[0] * ctrl(b + 4)
                  + bv[1] * ctrl(b + 12)
                  + bv[2] * ctrl(b + 15)
                  + bv[3] * ctrl(b + 9))
       + bu[2] * (bv[0] * ctrl(b + 5)
                  + bv[1] * ctrl(b + 13)
                  + bv[2] * ctrl(b + 14)
                  + bv[3] * ctrl(b + 8))
       + bu[3] * (bv[0] * ctrl(b + 1)
                  + bv[1] * ctrl(b + 6)
                  + bv[2] * ctrl(b + 7)
                  + bv[3] * ctrl(b + 2));
}

// Degree 4, 25 control values. Node (i, j) weighs
// C(4, i) u^i (1 - u)^(4 - i) C(4, j) v^j (1 - v)^(4 - j).
float solq4(int b, float u, float v) {
  float pu[5];
  pu[0] = 1.0;
  pu[1] = pu[0] * u;
  pu[2] = pu[1] * u;
  pu[3] = pu[2] * u;
  pu[4] = pu[3] * u;
  float ru[5];
  ru[0] = 1.0;
  ru[1] = ru[0] * (1.0 - u);
  ru[2] = ru[1] * (1.0 - u);
  ru[3] = ru[2] * (1.0 - u);
  ru[4] = ru[3] * (1.0 - u);
  float bu[5];
  bu[0] = ru[4];
  bu[1] = 4.0 * pu[1] * ru[3];
  bu[2] = 6.0 * pu[2] * ru[2];
  bu[3] = 4.0 * pu[3] * ru[1];
  bu[4] = pu[4];
  float pv[5];
  pv[0] = 1.0;
  pv[1] = pv[0] * v;
  pv[2] = pv[1] * v;
  pv[3] = pv[2] * v;
  pv[4] = pv[3] * v;
  float rv[5];
  rv[0] = 1.0;
  rv[1] = rv[0] * (1.0 - v);
  rv[2] = rv[1] * (1.0 - v);
  rv[3] = rv[2] * (1.0 - v);
  rv[4] = rv[3] * (1.0 - v);
  float bv[5];
  bv[0] = rv[4];
  bv[1] = 4.0 * pv[1] * rv[3];
  bv[2] = 6.0 * pv[2] * rv[2];
  bv[3] = 4.0 * pv[3] * rv[1];
  bv[4] = pv[4];
  return bu[0] * (bv[0] * ctrl(b + 0)
                  + bv[1] * ctrl(b + 15)
                  + bv[2] * ctrl(b + 14)
                  + bv[3] * ctrl(b + 13)
                  + bv[4] * ctrl(b + 3))
       + bu[1] * (bv[0] * ctrl(b + 4)
                  + bv[1] * ctrl(b + 16)
                  + bv[2] * ctrl(b + 23)
                  + bv[3] * ctrl(b + 19)
                  + bv[4] * ctrl(b + 12))
       + bu[2] * (bv[0] * ctrl(b + 5)
                  + bv[1] * ctrl(b + 20)
                  + bv[2] * ctrl(b + 24)
                  + bv[3] * ctrl(b + 22)
                  + bv[4] * ctrl(b + 11))
       + bu[3] * (bv[0] * ctrl(b + 6)
                  + bv[1] * ctrl(b + 17)
                  + bv[2] * ctrl(b + 21)
                  + bv[3] * ctrl(b + 18)
                  + bv[4] * ctrl(b + 10))
       + bu[4] * (bv[0] * ctrl(b + 1)
                  + bv[1] * ctrl(b + 7)
                  + bv[2] * ctrl(b + 8)
                  + bv[3] * ctrl(b + 9)
                  + bv[4] * ctrl(b + 2));
}

// Degree 5, 36 control values. Node (i, j) weighs
// C(5, i) u^i (1 - u)^(5 - i) C(5, j) v^j (1 - v)^(5 - j).
float solq5(int b, float u, float v) {
  float pu[6];
  pu[0] = 1.0;
  pu[1] = pu[0] * u;
  pu[2] = pu[1] * u;
  pu[3] = pu[2] * u;
  pu[4] = pu[3] * u;
  pu[5] = pu[4] * u;
  float ru[6];
  ru[0] = 1.0;
  ru[1] = ru[0] * (1.0 - u);
  ru[2] = ru[1] * (1.0 - u);
  ru[3] = ru[2] * (1.0 - u);
  ru[4] = ru[3] * (1.0 - u);
  ru[5] = ru[4] * (1.0 - u);
  float bu[6];
  bu[0] = ru[5];
  bu[1] = 5.0 * pu[1] * ru[4];
  bu[2] = 10.0 * pu[2] * ru[3];
  bu[3] = 10.0 * pu[3] * ru[2];
  bu[4] = 5.0 * pu[4] * ru[1];
  bu[5] = pu[5];
  float pv[6];
  pv[0] = 1.0;
  pv[1] = pv[0] * v;
  pv[2] = pv[1] * v;
  pv[3] = pv[2] * v;
  pv[4] = pv[3] * v;
  pv[5] = pv[4] * v;
  float rv[6];
  rv[0] = 1.0;
  rv[1] = rv[0] * (1.0 - v);
  rv[2] = rv[1] * (1.0 - v);
  rv[3] = rv[2] * (1.0 - v);
  rv[4] = rv[3] * (1.0 - v);
  rv[5] = rv[4] * (1.0 - v);
  float bv[6];
  bv[0] = rv[5];
  bv[1] = 5.0 * pv[1] * rv[4];
  bv[2] = 10.0 * pv[2] * rv[3];
  bv[3] = 10.0 * pv[3] * rv[2];
  bv[4] = 5.0 * pv[4] * rv[1];
  bv[5] = pv[5];
  return bu[0] * (bv[0] * ctrl(b + 0)
                  + bv[1] * ctrl(b + 19)
                  + bv[2] * ctrl(b + 18)
                  + bv[3] * ctrl(b + 17)
                  + bv[4] * ctrl(b + 16)
                  + bv[5] * ctrl(b + 3))
       + bu[1] * (bv[0] * ctrl(b + 4)
                  + bv[1] * ctrl(b + 20)
                  + bv[2] * ctrl(b + 31)
                  + bv[3] * ctrl(b + 30)
                  + bv[4] * ctrl(b + 23)
                  + bv[5] * ctrl(b + 15))
       + bu[2] * (bv[0] * ctrl(b + 5)
                  + bv[1] * ctrl(b + 24)
                  + bv[2] * ctrl(b + 32)
                  + bv[3] * ctrl(b + 35)
                  + bv[4] * ctrl(b + 29)
                  + bv[5] * ctrl(b + 14))
       + bu[3] * (bv[0] * ctrl(b + 6)
                  + bv[1] * ctrl(b + 25)
                  + bv[2] * ctrl(b + 33)
                  + bv[3] * ctrl(b + 34)
                  + bv[4] * ctrl(b + 28)
                  + bv[5] * ctrl(b + 13))
       + bu[4] * (bv[0] * ctrl(b + 7)
                  + bv[1] * ctrl(b + 21)
                  + bv[2] * ctrl(b + 26)
                  + bv[3] * ctrl(b + 27)
                  + bv[4] * ctrl(b + 22)
                  + bv[5] * ctrl(b + 12))
       + bu[5] * (bv[0] * ctrl(b + 1)
                  + bv[1] * ctrl(b + 8)
                  + bv[2] * ctrl(b + 9)
                  + bv[3] * ctrl(b + 10)
                  + bv[4] * ctrl(b + 11)
                  + bv[5] * ctrl(b + 2));
}

// Degree 6, 49 control values. Node (i, j) weighs
// C(6, i) u^i (1 - u)^(6 - i) C(6, j) v^j (1 - v)^(6 - j).
float solq6(int b, float u, float v) {
  float pu[7];
  pu[0] = 1.0;
  pu[1] = pu[0] * u;
  pu[2] = pu[1] * u;
  pu[3] = pu[2] * u;
  pu[4] = pu[3] * u;
  pu[5] = pu[4] * u;
  pu[6] = pu[5] * u;
  float ru[7];
  ru[0] = 1.0;
  ru[1] = ru[0] * (1.0 - u);
  ru[2] = ru[1] * (1.0 - u);
  ru[3] = ru[2] * (1.0 - u);
  ru[4] = ru[3] * (1.0 - u);
  ru[5] = ru[4] * (1.0 - u);
  ru[6] = ru[5] * (1.0 - u);
  float bu[7];
  bu[0] = ru[6];
  bu[1] = 6.0 * pu[1] * ru[5];
  bu[2] = 15.0 * pu[2] * ru[4];
  bu[3] = 20.0 * pu[3] * ru[3];
  bu[4] = 15.0 * pu[4] * ru[2];
  bu[5] = 6.0 * pu[5] * ru[1];
  bu[6] = pu[6];
  float pv[7];
  pv[0] = 1.0;
  pv[1] = pv[0] * v;
  pv[2] = pv[1] * v;
  pv[3] = pv[2] * v;
  pv[4] = pv[3] * v;
  pv[5] = pv[4] * v;
  pv[6] = pv[5] * v;
  float rv[7];
  rv[0] = 1.0;
  rv[1] = rv[0] * (1.0 - v);
  rv[2] = rv[1] * (1.0 - v);
  rv[3] = rv[2] * (1.0 - v);
  rv[4] = rv[3] * (1.0 - v);
  rv[5] = rv[4] * (1.0 - v);
  rv[6] = rv[5] * (1.0 - v);
  float bv[7];
  bv[0] = rv[6];
  bv[1] = 6.0 * pv[1] * rv[5];
  bv[2] = 15.0 * pv[2] * rv[4];
  bv[3] = 20.0 * pv[3] * rv[3];
  bv[4] = 15.0 * pv[4] * rv[2];
  bv[5] = 6.0 * pv[5] * rv[1];
  bv[6] = pv[6];
  return bu[0] * (bv[0] * ctrl(b + 0)
                  + bv[1] * ctrl(b + 23)
                  + bv[2] * ctrl(b + 22)
                  + bv[3] * ctrl(b + 21)
                  + bv[4] * ctrl(b + 20)
                  + bv[5] * ctrl(b + 19)
                  + bv[6] * ctrl(b + 3))
       + bu[1] * (bv[0] * ctrl(b + 4)
                  + bv[1] * ctrl(b + 24)
                  + bv[2] * ctrl(b + 39)
                  + bv[3] * ctrl(b + 38)
                  + bv[4] * ctrl(b + 37)
                  + bv[5] * ctrl(b + 27)
                  + bv[6] * ctrl(b + 18))
       + bu[2] * (bv[0] * ctrl(b + 5)
                  + bv[1] * ctrl(b + 28)
                  + bv[2] * ctrl(b + 40)
                  + bv[3] * ctrl(b + 47)
                  + bv[4] * ctrl(b + 43)
                  + bv[5] * ctrl(b + 36)
                  + bv[6] * ctrl(b + 17))
       + bu[3] * (bv[0] * ctrl(b + 6)
                  + bv[1] * ctrl(b + 29)
                  + bv[2] * ctrl(b + 44)
                  + bv[3] * ctrl(b + 48)
                  + bv[4] * ctrl(b + 46)
                  + bv[5] * ctrl(b + 35)
                  + bv[6] * ctrl(b + 16))
       + bu[4] * (bv[0] * ctrl(b + 7)
                  + bv[1] * ctrl(b + 30)
                  + bv[2] * ctrl(b + 41)
                  + bv[3] * ctrl(b + 45)
                  + bv[4] * ctrl(b + 42)
                  + bv[5] * ctrl(b + 34)
                  + bv[6] * ctrl(b + 15))
       + bu[5] * (bv[0] * ctrl(b + 8)
                  + bv[1] * ctrl(b + 25)
                  + bv[2] * ctrl(b + 31)
                  + bv[3] * ctrl(b + 32)
                  + bv[4] * ctrl(b + 33)
                  + bv[5] * ctrl(b + 26)
                  + bv[6] * ctrl(b + 14))
       + bu[6] * (bv[0] * ctrl(b + 1)
                  + bv[1] * ctrl(b + 9)
                  + bv[2] * ctrl(b + 10)
                  + bv[3] * ctrl(b + 11)
                  + bv[4] * ctrl(b + 12)
                  + bv[5] * ctrl(b + 13)
                  + bv[6] * ctrl(b + 2));
}

// Degree 7, 64 control values. Node (i, j) weighs
// C(7, i) u^i (1 - u)^(7 - i) C(7, j) v^j (1 - v)^(7 - j).
float solq7(int b, float u, float v) {
  float pu[8];
  pu[0] = 1.0;
  pu[1] = pu[0] * u;
  pu[2] = pu[1] * u;
  pu[3] = pu[2] * u;
  pu[4] = pu[3] * u;
  pu[5] = pu[4] * u;
  pu[6] = pu[5] * u;
  pu[7] = pu[6] * u;
  float ru[8];
  ru[0] = 1.0;
  ru[1] = ru[0] * (1.0 - u);
  ru[2] = ru[1] * (1.0 - u);
  ru[3] = ru[2] * (1.0 - u);
  ru[4] = ru[3] * (1.0 - u);
  ru[5] = ru[4] * (1.0 - u);
  ru[6] = ru[5] * (1.0 - u);
  ru[7] = ru[6] * (1.0 - u);
  float bu[8];
  bu[0] = ru[7];
  bu[1] = 7.0 * pu[1] * ru[6];
  bu[2] = 21.0 * pu[2] * ru[5];
  bu[3] = 35.0 * pu[3] * ru[4];
  bu[4] = 35.0 * pu[4] * ru[3];
  bu[5] = 21.0 * pu[5] * ru[2];
  bu[6] = 7.0 * pu[6] * ru[1];
  bu[7] = pu[7];
  float pv[8];
  pv[0] = 1.0;
  pv[1] = pv[0] * v;
  pv[2] = pv[1] * v;
  pv[3] = pv[2] * v;
  pv[4] = pv[3] * v;
  pv[5] = pv[4] * v;
  pv[6] = pv[5] * v;
  pv[7] = pv[6] * v;
  float rv[8];
  rv[0] = 1.0;
  rv[1] = rv[0] * (1.0 - v);
  rv[2] = rv[1] * (1.0 - v);
  rv[3] = rv[2] * (1.0 - v);
  rv[4] = rv[3] * (1.0 - v);
  rv[5] = rv[4] * (1.0 - v);
  rv[6] = rv[5] * (1.0 - v);
  rv[7] = rv[6] * (1.0 - v);
  float bv[8];
  bv[0] = rv[7];
  bv[1] = 7.0 * pv[1] * rv[6];
  bv[2] = 21.0 * pv[2] * rv[5];
  bv[3] = 35.0 * pv[3] * rv[4];
  bv[4] = 35.0 * pv[4] * rv[3];
  bv[5] = 21.0 * pv[5] * rv[2];
  bv[6] = 7.0 * pv[6] * rv[1];
  bv[7] = pv[7];
  return bu[0] * (bv[0] * ctrl(b + 0)
                  + bv[1] * ctrl(b + 27)
                  + bv[2] * ctrl(b + 26)
                  + bv[3] * ctrl(b + 25)
                  + bv[4] * ctrl(b + 24)
                  + bv[5] * ctrl(b + 23)
                  + bv[6] * ctrl(b + 22)
                  + bv[7] * ctrl(b + 3))
       + bu[1] * (bv[0] * ctrl(b + 4)
                  + bv[1] * ctrl(b + 28)
                  + bv[2] * ctrl(b + 47)
                  + bv[3] * ctrl(b + 46)
                  + bv[4] * ctrl(b + 45)
                  + bv[5] * ctrl(b + 44)
                  + bv[6] * ctrl(b + 31)
                  + bv[7] * ctrl(b + 21))
       + bu[2] * (bv[0] * ctrl(b + 5)
                  + bv[1] * ctrl(b + 32)
                  + bv[2] * ctrl(b + 48)
                  + bv[3] * ctrl(b + 59)
                  + bv[4] * ctrl(b + 58)
                  + bv[5] * ctrl(b + 51)
                  + bv[6] * ctrl(b + 43)
                  + bv[7] * ctrl(b + 20))
       + bu[3] * (bv[0] * ctrl(b + 6)
                  + bv[1] * ctrl(b + 33)
                  + bv[2] * ctrl(b + 52)
                  + bv[3] * ctrl(b + 60)
                  + bv[4] * ctrl(b + 63)
                  + bv[5] * ctrl(b + 57)
                  + bv[6] * ctrl(b + 42)
                  + bv[7] * ctrl(b + 19))
       + bu[4] * (bv[0] * ctrl(b + 7)
                  + bv[1] * ctrl(b + 34)
                  + bv[2] * ctrl(b + 53)
                  + bv[3] * ctrl(b + 61)
                  + bv[4] * ctrl(b + 62)
                  + bv[5] * ctrl(b + 56)
                  + bv[6] * ctrl(b + 41)
                  + bv[7] * ctrl(b + 18))
       + bu[5] * (bv[0] * ctrl(b + 8)
                  + bv[1] * ctrl(b + 35)
                  + bv[2] * ctrl(b + 49)
                  + bv[3] * ctrl(b + 54)
                  + bv[4] * ctrl(b + 55)
                  + bv[5] * ctrl(b + 50)
                  + bv[6] * ctrl(b + 40)
                  + bv[7] * ctrl(b + 17))
       + bu[6] * (bv[0] * ctrl(b + 9)
                  + bv[1] * ctrl(b + 29)
                  + bv[2] * ctrl(b + 36)
                  + bv[3] * ctrl(b + 37)
                  + bv[4] * ctrl(b + 38)
                  + bv[5] * ctrl(b + 39)
                  + bv[6] * ctrl(b + 30)
                  + bv[7] * ctrl(b + 16))
       + bu[7] * (bv[0] * ctrl(b + 1)
                  + bv[1] * ctrl(b + 10)
                  + bv[2] * ctrl(b + 11)
                  + bv[3] * ctrl(b + 12)
                  + bv[4] * ctrl(b + 13)
                  + bv[5] * ctrl(b + 14)
                  + bv[6] * ctrl(b + 15)
                  + bv[7] * ctrl(b + 2));
}

// Degree 8, 81 control values. Node (i, j) weighs
// C(8, i) u^i (1 - u)^(8 - i) C(8, j) v^j (1 - v)^(8 - j).
float solq8(int b, float u, float v) {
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
  float ru[9];
  ru[0] = 1.0;
  ru[1] = ru[0] * (1.0 - u);
  ru[2] = ru[1] * (1.0 - u);
  ru[3] = ru[2] * (1.0 - u);
  ru[4] = ru[3] * (1.0 - u);
  ru[5] = ru[4] * (1.0 - u);
  ru[6] = ru[5] * (1.0 - u);
  ru[7] = ru[6] * (1.0 - u);
  ru[8] = ru[7] * (1.0 - u);
  float bu[9];
  bu[0] = ru[8];
  bu[1] = 8.0 * pu[1] * ru[7];
  bu[2] = 28.0 * pu[2] * ru[6];
  bu[3] = 56.0 * pu[3] * ru[5];
  bu[4] = 70.0 * pu[4] * ru[4];
  bu[5] = 56.0 * pu[5] * ru[3];
  bu[6] = 28.0 * pu[6] * ru[2];
  bu[7] = 8.0 * pu[7] * ru[1];
  bu[8] = pu[8];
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
  float rv[9];
  rv[0] = 1.0;
  rv[1] = rv[0] * (1.0 - v);
  rv[2] = rv[1] * (1.0 - v);
  rv[3] = rv[2] * (1.0 - v);
  rv[4] = rv[3] * (1.0 - v);
  rv[5] = rv[4] * (1.0 - v);
  rv[6] = rv[5] * (1.0 - v);
  rv[7] = rv[6] * (1.0 - v);
  rv[8] = rv[7] * (1.0 - v);
  float bv[9];
  bv[0] = rv[8];
  bv[1] = 8.0 * pv[1] * rv[7];
  bv[2] = 28.0 * pv[2] * rv[6];
  bv[3] = 56.0 * pv[3] * rv[5];
  bv[4] = 70.0 * pv[4] * rv[4];
  bv[5] = 56.0 * pv[5] * rv[3];
  bv[6] = 28.0 * pv[6] * rv[2];
  bv[7] = 8.0 * pv[7] * rv[1];
  bv[8] = pv[8];
  return bu[0] * (bv[0] * ctrl(b + 0)
                  + bv[1] * ctrl(b + 31)
                  + bv[2] * ctrl(b + 30)
                  + bv[3] * ctrl(b + 29)
                  + bv[4] * ctrl(b + 28)
                  + bv[5] * ctrl(b + 27)
                  + bv[6] * ctrl(b + 26)
                  + bv[7] * ctrl(b + 25)
                  + bv[8] * ctrl(b + 3))
       + bu[1] * (bv[0] * ctrl(b + 4)
                  + bv[1] * ctrl(b + 32)
                  + bv[2] * ctrl(b + 55)
                  + bv[3] * ctrl(b + 54)
                  + bv[4] * ctrl(b + 53)
                  + bv[5] * ctrl(b + 52)
                  + bv[6] * ctrl(b + 51)
                  + bv[7] * ctrl(b + 35)
                  + bv[8] * ctrl(b + 24))
       + bu[2] * (bv[0] * ctrl(b + 5)
                  + bv[1] * ctrl(b + 36)
                  + bv[2] * ctrl(b + 56)
                  + bv[3] * ctrl(b + 71)
                  + bv[4] * ctrl(b + 70)
                  + bv[5] * ctrl(b + 69)
                  + bv[6] * ctrl(b + 59)
                  + bv[7] * ctrl(b + 50)
                  + bv[8] * ctrl(b + 23))
       + bu[3] * (bv[0] * ctrl(b + 6)
                  + bv[1] * ctrl(b + 37)
                  + bv[2] * ctrl(b + 60)
                  + bv[3] * ctrl(b + 72)
                  + bv[4] * ctrl(b + 79)
                  + bv[5] * ctrl(b + 75)
                  + bv[6] * ctrl(b + 68)
                  + bv[7] * ctrl(b + 49)
                  + bv[8] * ctrl(b + 22))
       + bu[4] * (bv[0] * ctrl(b + 7)
                  + bv[1] * ctrl(b + 38)
                  + bv[2] * ctrl(b + 61)
                  + bv[3] * ctrl(b + 76)
                  + bv[4] * ctrl(b + 80)
                  + bv[5] * ctrl(b + 78)
                  + bv[6] * ctrl(b + 67)
                  + bv[7] * ctrl(b + 48)
                  + bv[8] * ctrl(b + 21))
       + bu[5] * (bv[0] * ctrl(b + 8)
                  + bv[1] * ctrl(b + 39)
                  + bv[2] * ctrl(b + 62)
                  + bv[3] * ctrl(b + 73)
                  + bv[4] * ctrl(b + 77)
                  + bv[5] * ctrl(b + 74)
                  + bv[6] * ctrl(b + 66)
                  + bv[7] * ctrl(b + 47)
                  + bv[8] * ctrl(b + 20))
       + bu[6] * (bv[0] * ctrl(b + 9)
                  + bv[1] * ctrl(b + 40)
                  + bv[2] * ctrl(b + 57)
                  + bv[3] * ctrl(b + 63)
                  + bv[4] * ctrl(b + 64)
                  + bv[5] * ctrl(b + 65)
                  + bv[6] * ctrl(b + 58)
                  + bv[7] * ctrl(b + 46)
                  + bv[8] * ctrl(b + 19))
       + bu[7] * (bv[0] * ctrl(b + 10)
                  + bv[1] * ctrl(b + 33)
                  + bv[2] * ctrl(b + 41)
                  + bv[3] * ctrl(b + 42)
                  + bv[4] * ctrl(b + 43)
                  + bv[5] * ctrl(b + 44)
                  + bv[6] * ctrl(b + 45)
                  + bv[7] * ctrl(b + 34)
                  + bv[8] * ctrl(b + 18))
       + bu[8] * (bv[0] * ctrl(b + 1)
                  + bv[1] * ctrl(b + 11)
                  + bv[2] * ctrl(b + 12)
                  + bv[3] * ctrl(b + 13)
                  + bv[4] * ctrl(b + 14)
                  + bv[5] * ctrl(b + 15)
                  + bv[6] * ctrl(b + 16)
                  + bv[7] * ctrl(b + 17)
                  + bv[8] * ctrl(b + 2));
}

// Degree 9, 100 control values. Node (i, j) weighs
// C(9, i) u^i (1 - u)^(9 - i) C(9, j) v^j (1 - v)^(9 - j).
float solq9(int b, float u, float v) {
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
  float ru[10];
  ru[0] = 1.0;
  ru[1] = ru[0] * (1.0 - u);
  ru[2] = ru[1] * (1.0 - u);
  ru[3] = ru[2] * (1.0 - u);
  ru[4] = ru[3] * (1.0 - u);
  ru[5] = ru[4] * (1.0 - u);
  ru[6] = ru[5] * (1.0 - u);
  ru[7] = ru[6] * (1.0 - u);
  ru[8] = ru[7] * (1.0 - u);
  ru[9] = ru[8] * (1.0 - u);
  float bu[10];
  bu[0] = ru[9];
  bu[1] = 9.0 * pu[1] * ru[8];
  bu[2] = 36.0 * pu[2] * ru[7];
  bu[3] = 84.0 * pu[3] * ru[6];
  bu[4] = 126.0 * pu[4] * ru[5];
  bu[5] = 126.0 * pu[5] * ru[4];
  bu[6] = 84.0 * pu[6] * ru[3];
  bu[7] = 36.0 * pu[7] * ru[2];
  bu[8] = 9.0 * pu[8] * ru[1];
  bu[9] = pu[9];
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
  float rv[10];
  rv[0] = 1.0;
  rv[1] = rv[0] * (1.0 - v);
  rv[2] = rv[1] * (1.0 - v);
  rv[3] = rv[2] * (1.0 - v);
  rv[4] = rv[3] * (1.0 - v);
  rv[5] = rv[4] * (1.0 - v);
  rv[6] = rv[5] * (1.0 - v);
  rv[7] = rv[6] * (1.0 - v);
  rv[8] = rv[7] * (1.0 - v);
  rv[9] = rv[8] * (1.0 - v);
  float bv[10];
  bv[0] = rv[9];
  bv[1] = 9.0 * pv[1] * rv[8];
  bv[2] = 36.0 * pv[2] * rv[7];
  bv[3] = 84.0 * pv[3] * rv[6];
  bv[4] = 126.0 * pv[4] * rv[5];
  bv[5] = 126.0 * pv[5] * rv[4];
  bv[6] = 84.0 * pv[6] * rv[3];
  bv[7] = 36.0 * pv[7] * rv[2];
  bv[8] = 9.0 * pv[8] * rv[1];
  bv[9] = pv[9];
  return bu[0] * (bv[0] * ctrl(b + 0)
                  + bv[1] * ctrl(b + 35)
                  + bv[2] * ctrl(b + 34)
                  + bv[3] * ctrl(b + 33)
                  + bv[4] * ctrl(b + 32)
                  + bv[5] * ctrl(b + 31)
                  + bv[6] * ctrl(b + 30)
                  + bv[7] * ctrl(b + 29)
                  + bv[8] * ctrl(b + 28)
                  + bv[9] * ctrl(b + 3))
       + bu[1] * (bv[0] * ctrl(b + 4)
                  + bv[1] * ctrl(b + 36)
                  + bv[2] * ctrl(b + 63)
                  + bv[3] * ctrl(b + 62)
                  + bv[4] * ctrl(b + 61)
                  + bv[5] * ctrl(b + 60)
                  + bv[6] * ctrl(b + 59)
                  + bv[7] * ctrl(b + 58)
                  + bv[8] * ctrl(b + 39)
                  + bv[9] * ctrl(b + 27))
       + bu[2] * (bv[0] * ctrl(b + 5)
                  + bv[1] * ctrl(b + 40)
                  + bv[2] * ctrl(b + 64)
                  + bv[3] * ctrl(b + 83)
                  + bv[4] * ctrl(b + 82)
                  + bv[5] * ctrl(b + 81)
                  + bv[6] * ctrl(b + 80)
                  + bv[7] * ctrl(b + 67)
                  + bv[8] * ctrl(b + 57)
                  + bv[9] * ctrl(b + 26))
       + bu[3] * (bv[0] * ctrl(b + 6)
                  + bv[1] * ctrl(b + 41)
                  + bv[2] * ctrl(b + 68)
                  + bv[3] * ctrl(b + 84)
                  + bv[4] * ctrl(b + 95)
                  + bv[5] * ctrl(b + 94)
                  + bv[6] * ctrl(b + 87)
                  + bv[7] * ctrl(b + 79)
                  + bv[8] * ctrl(b + 56)
                  + bv[9] * ctrl(b + 25))
       + bu[4] * (bv[0] * ctrl(b + 7)
                  + bv[1] * ctrl(b + 42)
                  + bv[2] * ctrl(b + 69)
                  + bv[3] * ctrl(b + 88)
                  + bv[4] * ctrl(b + 96)
                  + bv[5] * ctrl(b + 99)
                  + bv[6] * ctrl(b + 93)
                  + bv[7] * ctrl(b + 78)
                  + bv[8] * ctrl(b + 55)
                  + bv[9] * ctrl(b + 24))
       + bu[5] * (bv[0] * ctrl(b + 8)
                  + bv[1] * ctrl(b + 43)
                  + bv[2] * ctrl(b + 70)
                  + bv[3] * ctrl(b + 89)
                  + bv[4] * ctrl(b + 97)
                  + bv[5] * ctrl(b + 98)
                  + bv[6] * ctrl(b + 92)
                  + bv[7] * ctrl(b + 77)
                  + bv[8] * ctrl(b + 54)
                  + bv[9] * ctrl(b + 23))
       + bu[6] * (bv[0] * ctrl(b + 9)
                  + bv[1] * ctrl(b + 44)
                  + bv[2] * ctrl(b + 71)
                  + bv[3] * ctrl(b + 85)
                  + bv[4] * ctrl(b + 90)
                  + bv[5] * ctrl(b + 91)
                  + bv[6] * ctrl(b + 86)
                  + bv[7] * ctrl(b + 76)
                  + bv[8] * ctrl(b + 53)
                  + bv[9] * ctrl(b + 22))
       + bu[7] * (bv[0] * ctrl(b + 10)
                  + bv[1] * ctrl(b + 45)
                  + bv[2] * ctrl(b + 65)
                  + bv[3] * ctrl(b + 72)
                  + bv[4] * ctrl(b + 73)
                  + bv[5] * ctrl(b + 74)
                  + bv[6] * ctrl(b + 75)
                  + bv[7] * ctrl(b + 66)
                  + bv[8] * ctrl(b + 52)
                  + bv[9] * ctrl(b + 21))
       + bu[8] * (bv[0] * ctrl(b + 11)
                  + bv[1] * ctrl(b + 37)
                  + bv[2] * ctrl(b + 46)
                  + bv[3] * ctrl(b + 47)
                  + bv[4] * ctrl(b + 48)
                  + bv[5] * ctrl(b + 49)
                  + bv[6] * ctrl(b + 50)
                  + bv[7] * ctrl(b + 51)
                  + bv[8] * ctrl(b + 38)
                  + bv[9] * ctrl(b + 20))
       + bu[9] * (bv[0] * ctrl(b + 1)
                  + bv[1] * ctrl(b + 12)
                  + bv[2] * ctrl(b + 13)
                  + bv[3] * ctrl(b + 14)
                  + bv[4] * ctrl(b + 15)
                  + bv[5] * ctrl(b + 16)
                  + bv[6] * ctrl(b + 17)
                  + bv[7] * ctrl(b + 18)
                  + bv[8] * ctrl(b + 19)
                  + bv[9] * ctrl(b + 2));
}

// Degree 10, 121 control values. Node (i, j) weighs
// C(10, i) u^i (1 - u)^(10 - i) C(10, j) v^j (1 - v)^(10 - j).
float solq10(int b, float u, float v) {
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
  float ru[11];
  ru[0] = 1.0;
  ru[1] = ru[0] * (1.0 - u);
  ru[2] = ru[1] * (1.0 - u);
  ru[3] = ru[2] * (1.0 - u);
  ru[4] = ru[3] * (1.0 - u);
  ru[5] = ru[4] * (1.0 - u);
  ru[6] = ru[5] * (1.0 - u);
  ru[7] = ru[6] * (1.0 - u);
  ru[8] = ru[7] * (1.0 - u);
  ru[9] = ru[8] * (1.0 - u);
  ru[10] = ru[9] * (1.0 - u);
  float bu[11];
  bu[0] = ru[10];
  bu[1] = 10.0 * pu[1] * ru[9];
  bu[2] = 45.0 * pu[2] * ru[8];
  bu[3] = 120.0 * pu[3] * ru[7];
  bu[4] = 210.0 * pu[4] * ru[6];
  bu[5] = 252.0 * pu[5] * ru[5];
  bu[6] = 210.0 * pu[6] * ru[4];
  bu[7] = 120.0 * pu[7] * ru[3];
  bu[8] = 45.0 * pu[8] * ru[2];
  bu[9] = 10.0 * pu[9] * ru[1];
  bu[10] = pu[10];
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
  float rv[11];
  rv[0] = 1.0;
  rv[1] = rv[0] * (1.0 - v);
  rv[2] = rv[1] * (1.0 - v);
  rv[3] = rv[2] * (1.0 - v);
  rv[4] = rv[3] * (1.0 - v);
  rv[5] = rv[4] * (1.0 - v);
  rv[6] = rv[5] * (1.0 - v);
  rv[7] = rv[6] * (1.0 - v);
  rv[8] = rv[7] * (1.0 - v);
  rv[9] = rv[8] * (1.0 - v);
  rv[10] = rv[9] * (1.0 - v);
  float bv[11];
  bv[0] = rv[10];
  bv[1] = 10.0 * pv[1] * rv[9];
  bv[2] = 45.0 * pv[2] * rv[8];
  bv[3] = 120.0 * pv[3] * rv[7];
  bv[4] = 210.0 * pv[4] * rv[6];
  bv[5] = 252.0 * pv[5] * rv[5];
  bv[6] = 210.0 * pv[6] * rv[4];
  bv[7] = 120.0 * pv[7] * rv[3];
  bv[8] = 45.0 * pv[8] * rv[2];
  bv[9] = 10.0 * pv[9] * rv[1];
  bv[10] = pv[10];
  return bu[0] * (bv[0] * ctrl(b + 0)
                  + bv[1] * ctrl(b + 39)
                  + bv[2] * ctrl(b + 38)
                  + bv[3] * ctrl(b + 37)
                  + bv[4] * ctrl(b + 36)
                  + bv[5] * ctrl(b + 35)
                  + bv[6] * ctrl(b + 34)
                  + bv[7] * ctrl(b + 33)
                  + bv[8] * ctrl(b + 32)
                  + bv[9] * ctrl(b + 31)
                  + bv[10] * ctrl(b + 3))
       + bu[1] * (bv[0] * ctrl(b + 4)
                  + bv[1] * ctrl(b + 40)
                  + bv[2] * ctrl(b + 71)
                  + bv[3] * ctrl(b + 70)
                  + bv[4] * ctrl(b + 69)
                  + bv[5] * ctrl(b + 68)
                  + bv[6] * ctrl(b + 67)
                  + bv[7] * ctrl(b + 66)
                  + bv[8] * ctrl(b + 65)
                  + bv[9] * ctrl(b + 43)
                  + bv[10] * ctrl(b + 30))
       + bu[2] * (bv[0] * ctrl(b + 5)
                  + bv[1] * ctrl(b + 44)
                  + bv[2] * ctrl(b + 72)
                  + bv[3] * ctrl(b + 95)
                  + bv[4] * ctrl(b + 94)
                  + bv[5] * ctrl(b + 93)
                  + bv[6] * ctrl(b + 92)
                  + bv[7] * ctrl(b + 91)
                  + bv[8] * ctrl(b + 75)
                  + bv[9] * ctrl(b + 64)
                  + bv[10] * ctrl(b + 29))
       + bu[3] * (bv[0] * ctrl(b + 6)
                  + bv[1] * ctrl(b + 45)
                  + bv[2] * ctrl(b + 76)
                  + bv[3] * ctrl(b + 96)
                  + bv[4] * ctrl(b + 111)
                  + bv[5] * ctrl(b + 110)
                  + bv[6] * ctrl(b + 109)
                  + bv[7] * ctrl(b + 99)
                  + bv[8] * ctrl(b + 90)
                  + bv[9] * ctrl(b + 63)
                  + bv[10] * ctrl(b + 28))
       + bu[4] * (bv[0] * ctrl(b + 7)
                  + bv[1] * ctrl(b + 46)
                  + bv[2] * ctrl(b + 77)
                  + bv[3] * ctrl(b + 100)
                  + bv[4] * ctrl(b + 112)
                  + bv[5] * ctrl(b + 119)
                  + bv[6] * ctrl(b + 115)
                  + bv[7] * ctrl(b + 108)
                  + bv[8] * ctrl(b + 89)
                  + bv[9] * ctrl(b + 62)
                  + bv[10] * ctrl(b + 27))
       + bu[5] * (bv[0] * ctrl(b + 8)
                  + bv[1] * ctrl(b + 47)
                  + bv[2] * ctrl(b + 78)
                  + bv[3] * ctrl(b + 101)
                  + bv[4] * ctrl(b + 116)
                  + bv[5] * ctrl(b + 120)
                  + bv[6] * ctrl(b + 118)
                  + bv[7] * ctrl(b + 107)
                  + bv[8] * ctrl(b + 88)
                  + bv[9] * ctrl(b + 61)
                  + bv[10] * ctrl(b + 26))
       + bu[6] * (bv[0] * ctrl(b + 9)
                  + bv[1] * ctrl(b + 48)
                  + bv[2] * ctrl(b + 79)
                  + bv[3] * ctrl(b + 102)
                  + bv[4] * ctrl(b + 113)
                  + bv[5] * ctrl(b + 117)
                  + bv[6] * ctrl(b + 114)
                  + bv[7] * ctrl(b + 106)
                  + bv[8] * ctrl(b + 87)
                  + bv[9] * ctrl(b + 60)
                  + bv[10] * ctrl(b + 25))
       + bu[7] * (bv[0] * ctrl(b + 10)
                  + bv[1] * ctrl(b + 49)
                  + bv[2] * ctrl(b + 80)
                  + bv[3] * ctrl(b + 97)
                  + bv[4] * ctrl(b + 103)
                  + bv[5] * ctrl(b + 104)
                  + bv[6] * ctrl(b + 105)
                  + bv[7] * ctrl(b + 98)
                  + bv[8] * ctrl(b + 86)
                  + bv[9] * ctrl(b + 59)
                  + bv[10] * ctrl(b + 24))
       + bu[8] * (bv[0] * ctrl(b + 11)
                  + bv[1] * ctrl(b + 50)
                  + bv[2] * ctrl(b + 73)
                  + bv[3] * ctrl(b + 81)
                  + bv[4] * ctrl(b + 82)
                  + bv[5] * ctrl(b + 83)
                  + bv[6] * ctrl(b + 84)
                  + bv[7] * ctrl(b + 85)
                  + bv[8] * ctrl(b + 74)
                  + bv[9] * ctrl(b + 58)
                  + bv[10] * ctrl(b + 23))
       + bu[9] * (bv[0] * ctrl(b + 12)
                  + bv[1] * ctrl(b + 41)
                  + bv[2] * ctrl(b + 51)
                  + bv[3] * ctrl(b + 52)
                  + bv[4] * ctrl(b + 53)
                  + bv[5] * ctrl(b + 54)
                  + bv[6] * ctrl(b + 55)
                  + bv[7] * ctrl(b + 56)
                  + bv[8] * ctrl(b + 57)
                  + bv[9] * ctrl(b + 42)
                  + bv[10] * ctrl(b + 22))
       + bu[10] * (bv[0] * ctrl(b + 1)
                  + bv[1] * ctrl(b + 13)
                  + bv[2] * ctrl(b + 14)
                  + bv[3] * ctrl(b + 15)
                  + bv[4] * ctrl(b + 16)
                  + bv[5] * ctrl(b + 17)
                  + bv[6] * ctrl(b + 18)
                  + bv[7] * ctrl(b + 19)
                  + bv[8] * ctrl(b + 20)
                  + bv[9] * ctrl(b + 21)
                  + bv[10] * ctrl(b + 2));
}

// Field of element e of degree d at (u, v); 0 for a degree outside
// 0..10. Control value k is texel e * nodes + k.
float quadField(int d, int e, float u, float v) {
  switch (d) {
  case 0: return solp0(e);
  case 1: return solq1(e * 4, u, v);
  case 2: return solq2(e * 9, u, v);
  case 3: return solq3(e * 16, u, v);
  case 4: return solq4(e * 25, u, v);
  case 5: return solq5(e * 36, u, v);
  case 6: return solq6(e * 49, u, v);
  case 7: return solq7(e * 64, u, v);
  case 8: return solq8(e * 81, u, v);
  case 9: return solq9(e * 100, u, v);
  case 10: return solq10(e * 121, u, v);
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
    s = quadField(solDeg, gl_PrimitiveID, GBarycentric.x, GBarycentric.y);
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
  vec4 wire = TessOn ? GTessDistance : GEdgeDistance;
  vec4 pixels = wire / fwidth(wire);  // distance to each edge in pixels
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
  if (!TessOn || TypePrim != 0) d = min(d, pixels.w);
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
