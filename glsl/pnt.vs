#version 400
// Vertices, corners and the scene centre: round points of a fixed size.

layout(location = 0) in vec3 VertexPosition;

uniform mat4 MVP;
uniform float scaling;
uniform vec3 trans;
uniform vec4 scenescaling;  // scene centre (xyz) and scale (w)
uniform vec4 CutPlane;      // world plane: dot(n, x) = d, n = xyz, d = w
uniform float PointSize;

void main() {
  vec3 R = scaling * VertexPosition + trans;  // scene-normalised position
  gl_Position = MVP * vec4(R, 1.0);
  gl_PointSize = PointSize;
  vec3 W = R / scenescaling.w + scenescaling.xyz;
  gl_ClipDistance[0] = dot(W, CutPlane.xyz) - CutPlane.w;
}
