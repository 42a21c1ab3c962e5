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

// BEGIN SHARED face-uniforms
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
// END SHARED

// BEGIN SHARED picking
// Picking number as a colour: bits 16..23 red, 8..15 green, 0..7 blue,
// 24..31 alpha, each byte divided by 255.
vec4 encode_id(int id) {
  int a = id / 16777216;
  int r = (id - a * 16777216) / 65536;
  int g = (id - a * 16777216 - r * 65536) / 256;
  int b = id - a * 16777216 - r * 65536 - g * 256;
  return vec4(float(r), float(g), float(b), float(a)) / 255.0;
}
// END SHARED

float ctrl(int k) { return texelFetch(tex, k).r; }

// BEGIN GENERATED triangle-field
// Written by belune-glslgen (tools/glslgen) from the node orderings of
// the library; edit the generator, not this region.

const int TRI_FIRST[11] = int[11](
    0, 0, 3, 9, 19, 34, 55, 83, 119, 164, 219);
const int TRI_LATTICE[285] = int[285](
    129, 130, 128, 129, 260, 130, 259, 261, 128, 129, 389, 390, 130, 388, 777, 391,
    387, 392, 128, 129, 518, 775, 520, 130, 517, 1549, 1550, 521, 772, 1548, 778, 515,
    523, 128, 129, 647, 1288, 1289, 650, 130, 646, 2576, 3859, 2577, 651, 1285, 3858, 3860,
    1292, 1284, 2575, 1293, 643, 654, 128, 129, 776, 1929, 2570, 1931, 780, 130, 775, 3859,
    7703, 7704, 3860, 781, 1926, 7702, 11547, 7705, 1934, 2565, 7701, 7706, 2575, 1924, 3858, 1936,
    771, 785, 128, 129, 905, 2698, 4491, 4492, 2701, 910, 130, 904, 5398, 13467, 17948, 13469,
    5399, 911, 2695, 13466, 26914, 26915, 13470, 2704, 4486, 17945, 26913, 17951, 4497, 4485, 13464, 13472,
    4498, 2692, 5397, 2707, 899, 916, 128, 129, 1034, 3595, 7180, 8973, 7182, 3599, 1040, 130,
    1033, 7193, 21535, 35872, 35873, 21538, 7194, 1041, 3592, 21534, 53800, 71723, 53801, 21539, 3602, 7175,
    35869, 71722, 71724, 35876, 7187, 8966, 35868, 53799, 35877, 8980, 7173, 21531, 21542, 7189, 3588, 7192,
    3606, 1027, 1047, 128, 129, 1163, 4620, 10765, 16142, 16143, 10768, 4625, 1170, 130, 1162, 9244,
    32291, 64548, 80677, 64550, 32295, 9245, 1171, 4617, 32290, 96814, 161330, 161331, 96815, 32296, 4628, 10760,
    64545, 161329, 215094, 161332, 64553, 10773, 16135, 80672, 161328, 161333, 80682, 16150, 16134, 64543, 96813, 64555,
    16151, 10757, 32286, 32300, 10776, 4612, 9243, 4633, 1155, 1178, 128, 129, 1292, 5773, 15374, 26895,
    32272, 26897, 15378, 5779, 1300, 130, 1291, 11551, 46119, 107560, 161321, 161322, 107563, 46124, 11552, 1301,
    5770, 46118, 161332, 322617, 403258, 322619, 161333, 46125, 5782, 15369, 107557, 322616, 537664, 537665, 322620, 107566,
    15383, 26888, 161316, 403255, 537663, 403261, 161327, 26904, 32263, 161315, 322614, 322622, 161328, 32281, 26886, 107554,
    161331, 107569, 26906, 15365, 46113, 46130, 15387, 5764, 11550, 5788, 1283, 1309, 128);
// END GENERATED

// Field of element e, of degree d (0..10; another degree gives 0), at the
// parameters (u, v, w = 1 - u - v): the sum over the lattice points
// (i, j, k) of d!/(i! j! k!) u^i v^j w^k times the control value of the
// point's node, read at texel e * nodes + node. Each row of equal i is
// summed by Horner's rule in v and w, the rows by running powers of u, so
// a pixel costs one texel fetch and a few products per control value of
// its own degree, with no power tables.
float triangleField(int d, int e, float u, float v) {
  if (d == 0) return ctrl(e);
  if (d < 0 || d > 10) return 0.0;
  float w = 1.0 - u - v;
  int b = e * ((d + 1) * (d + 2) / 2);
  int pos = TRI_FIRST[d];
  float s = 0.0;
  float ui = 1.0;  // u^i
  for (int i = 0; i <= d; i++) {
    // Points (i, j, d - i - j) for j = d - i down to 0:
    // row = sum of a_j v^j w^(d - i - j), built as row * v + a_j w^(d - i - j).
    float row = 0.0;
    float wk = 1.0;
    for (int j = d - i; j >= 0; j--) {
      int t = TRI_LATTICE[pos];  // node + 128 x weight
      row = row * v + float(t >> 7) * wk * ctrl(b + (t & 127));
      wk *= w;
      pos++;
    }
    s += ui * row;
    ui *= u;
  }
  return s;
}

// What sets the triangle apart from the quadrilateral: the field at this
// fragment and its distance in pixels to the nearest wire line (taken with
// derivatives: call in uniform control flow).
float fieldValue() {
  return triangleField(solDeg, gl_PrimitiveID, GBarycentric.x, GBarycentric.y);
}
float wirePixels() {
  vec3 wire = TessOn ? GTessDistance : GEdgeDistance;
  vec3 pixels = wire / fwidth(wire);
  return min(min(pixels.x, pixels.y), pixels.z);
}

// BEGIN SHARED colormap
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
// END SHARED

// BEGIN SHARED face-colouring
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
    s = fieldValue();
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
  float d = wirePixels();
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
// END SHARED
