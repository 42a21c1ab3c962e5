#version 400
// Control points of curved triangles, scene-normalised, not projected: the
// tessellation stages evaluate the surface.

layout(location = 0) in vec3 VertexPosition;

// The control point's place in the draw, which holds every element's
// control points apart: the control stage divides it into the element's
// number.
out int VertexNumber;

uniform float scaling;
uniform vec3 trans;

void main() {
  gl_Position = vec4(scaling * VertexPosition + trans, 1.0);
  VertexNumber = gl_VertexID;
}
