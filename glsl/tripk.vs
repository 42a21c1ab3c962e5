#version 400
// Control points of curved triangles, scene-normalised, not projected: the
// tessellation stages evaluate the surface.

layout(location = 0) in vec3 VertexPosition;

uniform float scaling;
uniform vec3 trans;

void main() {
  gl_Position = vec4(scaling * VertexPosition + trans, 1.0);
}
