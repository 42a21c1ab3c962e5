#version 400
// Palette bar: the rectangle p0 p1 p2 p3 (lines with adjacency) as two
// triangles. GBarycentric.x runs from 0 on side p0 p1 to 1 on side p3 p2,
// .y from 0 on side p0 p3 to 1 on side p1 p2.

layout(lines_adjacency) in;
layout(triangle_strip, max_vertices = 6) out;

out vec2 GBarycentric;

void corner(int k, vec2 bar) {
  gl_Position = gl_in[k].gl_Position;
  GBarycentric = bar;
  gl_PrimitiveID = gl_PrimitiveIDIn;
  EmitVertex();
}

void main() {
  corner(0, vec2(0.0, 0.0));
  corner(3, vec2(1.0, 0.0));
  corner(1, vec2(0.0, 1.0));
  EndPrimitive();
  corner(2, vec2(1.0, 1.0));
  corner(1, vec2(0.0, 1.0));
  corner(3, vec2(1.0, 0.0));
  EndPrimitive();
}
