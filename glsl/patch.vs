#version 400
// Patch surfaces: triangles with a normal at each vertex.

layout(location = 0) in vec3 VertexPosition;
layout(location = 1) in vec3 VertexNormal;

uniform mat4 MVP;
uniform mat4 ModelViewMatrix;
uniform mat3 NormalMatrix;
uniform float scaling;
uniform vec3 trans;
uniform vec4 scenescaling;
uniform vec4 CutPlane;

out vec3 GNormal;    // eye space
out vec3 GPosition;  // eye space

void main() {
  vec3 R = scaling * VertexPosition + trans;
  GNormal = NormalMatrix * VertexNormal;
  GPosition = (ModelViewMatrix * vec4(R, 1.0)).xyz;
  gl_Position = MVP * vec4(R, 1.0);
  vec3 W = R / scenescaling.w + scenescaling.xyz;
  gl_ClipDistance[0] = dot(W, CutPlane.xyz) - CutPlane.w;
}
