#version 400
// Curved edges: each segment of the tessellated curve becomes a quad of
// 2 x THICKNESS pixels across, at the depth of its ends.

layout(lines) in;
layout(triangle_strip, max_vertices = 4) out;

in vec3 RPosition[];
// The element's number, carried from the vertex stage through the control
// and evaluation stages: after tessellation some drivers count the small
// primitives in gl_PrimitiveIDIn, and llvmpipe restarts the patch number
// of the tessellation stages every 1024 indices of a draw; the fragment
// stage needs the element's number for picking, highlight and field.
in int VPatch[];

uniform mat4 ViewportMatrix;  // normalised device coordinates to pixels
uniform vec2 WIN_SCALE;       // pixels back to normalised device coordinates
uniform float THICKNESS;      // half the line width, pixels
uniform vec4 scenescaling;
uniform vec4 CutPlane;

float cutDistance(vec3 R) {
  vec3 W = R / scenescaling.w + scenescaling.xyz;
  return dot(W, CutPlane.xyz) - CutPlane.w;
}

void emitCorner(vec2 p, float z, float clip) {
  gl_Position = vec4(p / WIN_SCALE, z, 1.0);
  gl_ClipDistance[0] = clip;
  gl_PrimitiveID = VPatch[0];
  EmitVertex();
}

void main() {
  vec4 c0 = gl_in[0].gl_Position;
  vec4 c1 = gl_in[1].gl_Position;
  vec2 p0 = (ViewportMatrix * vec4(c0.xyz / c0.w, 1.0)).xy;
  vec2 p1 = (ViewportMatrix * vec4(c1.xyz / c1.w, 1.0)).xy;
  vec2 v = normalize(p1 - p0);
  vec2 n = vec2(-v.y, v.x);
  // The shrink already shortened the curve in the evaluation stage.
  float d0 = cutDistance(RPosition[0]);
  float d1 = cutDistance(RPosition[1]);
  emitCorner(p0 - THICKNESS * n, c0.z / c0.w, d0);
  emitCorner(p0 + THICKNESS * n, c0.z / c0.w, d0);
  emitCorner(p1 - THICKNESS * n, c1.z / c1.w, d1);
  emitCorner(p1 + THICKNESS * n, c1.z / c1.w, d1);
  EndPrimitive();
}
