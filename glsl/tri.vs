#version 400
// Straight triangles, straight edges, iso-lines and the cut-plane outline:
// positions to scene-normalised, eye and clip space.

layout(location = 0) in vec3 VertexPosition;
layout(location = 1) in vec3 VertexNormal;  // no buffer of these programs supplies it

uniform float scaling;
uniform vec3 trans;
uniform mat4 ModelViewMatrix;
uniform mat3 NormalMatrix;
uniform mat4 MVP;

out vec3 VPosition;  // eye space
out vec3 VNormal;    // eye space
out vec3 RPosition;  // scene-normalised

void main() {
  vec3 q = scaling * VertexPosition + trans;
  VPosition = (ModelViewMatrix * vec4(q, 1.0)).xyz;
  VNormal = NormalMatrix * VertexNormal;
  RPosition = q;
  gl_Position = MVP * vec4(q, 1.0);
}
