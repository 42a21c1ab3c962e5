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

// BEGIN GENERATED copy face-uniforms
// Copied by belune-glslgen (tools/glslgen) from the region face-uniforms of
// glsl/tri.fs; edit it there.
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
// END GENERATED
uniform int TypePrim;  // tessellation edges: 0 the small triangle's three, 1 all four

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

float ctrl(int k) { return texelFetch(tex, k).r; }

// BEGIN GENERATED quadrilateral-field
// Written by belune-glslgen (tools/glslgen) from the node orderings of
// the library; edit the generator, not this region.

const int QUA_FIRST[11] = int[11](
    0, 0, 4, 13, 29, 54, 90, 139, 203, 284, 384);
const int QUA_LATTICE[505] = int[505](
    128, 131, 129, 130, 128, 263, 131, 260, 520, 262, 129, 261, 130, 128, 395, 394,
    131, 388, 1164, 1167, 393, 389, 1165, 1166, 392, 129, 390, 391, 130, 128, 527, 782,
    525, 131, 516, 2064, 3095, 2067, 524, 773, 3092, 4632, 3094, 779, 518, 2065, 3093, 2066,
    522, 129, 519, 776, 521, 130, 128, 659, 1298, 1297, 656, 131, 644, 3220, 6431, 6430,
    3223, 655, 1285, 6424, 12832, 12835, 6429, 1294, 1286, 6425, 12833, 12834, 6428, 1293, 647, 3221,
    6426, 6427, 3222, 652, 129, 648, 1289, 1290, 651, 130, 128, 791, 1942, 2581, 1940, 787,
    131, 772, 4632, 11559, 15398, 11557, 4635, 786, 1925, 11548, 28840, 38447, 28843, 11556, 1937, 2566,
    15389, 38444, 51248, 38446, 15395, 2576, 1927, 11550, 28841, 38445, 28842, 11554, 1935, 776, 4633, 11551,
    15392, 11553, 4634, 782, 129, 777, 1930, 2571, 1932, 781, 130, 128, 923, 2714, 4505, 4504,
    2711, 918, 131, 900, 6300, 18863, 31406, 31405, 18860, 6303, 917, 2693, 18848, 56496, 94139, 94138,
    56499, 18859, 2708, 4486, 31393, 94132, 156860, 156863, 94137, 31402, 4499, 4487, 31394, 94133, 156861, 156862,
    94136, 31401, 4498, 2696, 18851, 56497, 94134, 94135, 56498, 18856, 2705, 905, 6301, 18852, 31397, 31398,
    18855, 6302, 912, 129, 906, 2699, 4492, 4493, 2702, 911, 130, 128, 1055, 3614, 7197, 8988,
    7195, 3610, 1049, 131, 1028, 8224, 28727, 57398, 71733, 57396, 28723, 8227, 1048, 3589, 28708, 100408,
    200775, 250950, 200773, 100411, 28722, 3607, 7174, 57381, 200764, 401480, 501839, 401483, 200772, 57393, 7190, 8967,
    71718, 250941, 501836, 627280, 501838, 250947, 71728, 8981, 7176, 57383, 200766, 401481, 501837, 401482, 200770, 57391,
    7188, 3593, 28712, 100409, 200767, 250944, 200769, 100410, 28718, 3603, 1034, 8225, 28713, 57386, 71723, 57388,
    28717, 8226, 1042, 129, 1035, 3596, 7181, 8974, 7183, 3600, 1041, 130, 128, 1187, 4642, 10785,
    16160, 16159, 10782, 4637, 1180, 131, 1156, 10404, 41535, 96830, 145213, 145212, 96827, 41530, 10407, 1179,
    4613, 41512, 165952, 387155, 580690, 580689, 387152, 165955, 41529, 4634, 10758, 96809, 387140, 903252, 1354847, 1354846,
    903255, 387151, 96824, 10777, 16135, 145194, 580677, 1354840, 2032224, 2032227, 1354845, 580686, 145207, 16152, 16136, 145195,
    580678, 1354841, 2032225, 2032226, 1354844, 580685, 145206, 16151, 10761, 96812, 387143, 903253, 1354842, 1354843, 903254, 387148,
    96821, 10774, 4618, 41517, 165953, 387144, 580681, 580682, 387147, 165954, 41524, 4629, 1163, 10405, 41518, 96815,
    145200, 145201, 96818, 41523, 10406, 1172, 129, 1164, 4621, 10766, 16143, 16144, 10769, 4626, 1171, 130,
    128, 1319, 5798, 15397, 26916, 32291, 26914, 15393, 5792, 1311, 131, 1284, 12840, 57671, 153670, 268869,
    322628, 268867, 153666, 57665, 12843, 1310, 5765, 57644, 259272, 691295, 1209694, 1451613, 1209692, 691291, 259275, 57664,
    5789, 15366, 153645, 691276, 1843296, 3225711, 3870830, 3225709, 1843299, 691290, 153663, 15388, 26887, 268846, 1209677, 3225700,
    5644912, 6773879, 5644915, 3225708, 1209689, 268862, 26907, 32264, 322607, 1451598, 3870821, 6773876, 8128632, 6773878, 3870827, 1451608,
    322621, 32282, 26889, 268848, 1209679, 3225702, 5644913, 6773877, 5644914, 3225706, 1209687, 268860, 26905, 15370, 153649, 691280,
    1843297, 3225703, 3870824, 3225705, 1843298, 691286, 153659, 15384, 5771, 57650, 259273, 691281, 1209682, 1451603, 1209684, 691285,
    259274, 57658, 5783, 1292, 12841, 57651, 153652, 268853, 322614, 268855, 153656, 57657, 12842, 1302, 129, 1293,
    5774, 15375, 26896, 32273, 26898, 15379, 5780, 1301, 130);
// END GENERATED

// Field of element e, of degree d (0..10; another degree gives 0), at the
// parameters (u, v): the sum over the lattice points (i, j) of
// C(d, i) u^i (1 - u)^(d - i) C(d, j) v^j (1 - v)^(d - j) times the control
// value of the point's node, read at texel e * nodes + node. Rows and
// columns are summed by Horner's rule in (u, 1 - u) and (v, 1 - v), so a
// pixel costs one texel fetch and a few products per control value of its
// own degree, with no power tables.
float quadField(int d, int e, float u, float v) {
  if (d == 0) return ctrl(e);
  if (d < 0 || d > 10) return 0.0;
  float ru = 1.0 - u, rv = 1.0 - v;
  int b = e * (d + 1) * (d + 1);
  int pos = QUA_FIRST[d];
  float s = 0.0;
  float ui = 1.0;  // u^i
  for (int i = 0; i <= d; i++) {
    // row = sum over j of a_j v^j (1 - v)^(d - j), built as row * (1 - v) + a_j v^j.
    float row = 0.0;
    float vj = 1.0;
    for (int j = 0; j <= d; j++) {
      int t = QUA_LATTICE[pos];  // node + 128 x weight
      row = row * rv + float(t >> 7) * vj * ctrl(b + (t & 127));
      vj *= v;
      pos++;
    }
    // s = sum over i of u^i (1 - u)^(d - i) row_i, the same way.
    s = s * ru + ui * row;
    ui *= u;
  }
  return s;
}

// What sets the quadrilateral apart from the triangle: the field at this
// fragment and its distance in pixels to the nearest wire line (taken with
// derivatives: call in uniform control flow). The tessellation lines of a
// quadrilateral are the sides of its small triangles (TypePrim 0).
float fieldValue() {
  return quadField(solDeg, gl_PrimitiveID, GBarycentric.x, GBarycentric.y);
}
float wirePixels() {
  vec4 wire = TessOn ? GTessDistance : GEdgeDistance;
  vec4 pixels = wire / fwidth(wire);
  float d = min(min(pixels.x, pixels.y), pixels.z);
  return TessOn && TypePrim == 0 ? d : min(d, pixels.w);
}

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

// BEGIN GENERATED copy face-colouring
// Copied by belune-glslgen (tools/glslgen) from the region face-colouring of
// glsl/tri.fs; edit it there.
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
// END GENERATED
