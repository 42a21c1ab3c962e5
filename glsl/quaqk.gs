#version 410
// Quadrilaterals: hands each triangle of the tessellation on with the
// element's parameters and smooth normals.

layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;

in vec4 VEdgeDistance[];
in vec2 VBarycentric[];
in vec3 VPosition[];
in vec3 RPosition[];
// The element's number, carried from the vertex stage through the control
// and evaluation stages: after tessellation some drivers count the small
// primitives in gl_PrimitiveIDIn, and llvmpipe restarts the patch number
// of the tessellation stages every 1024 indices of a draw; the fragment
// stage needs the element's number for picking, highlight and field.
in int VPatch[];
in vec3 VNormal[];

uniform vec4 scenescaling;
uniform vec4 CutPlane;

out vec3 GPosition;
out vec3 GNormal;
out vec3 XYZPosition;
out vec4 GEdgeDistance;  // (1 - u, 1 - v, u, v): 0 on the element's edges
out vec4 GTessDistance;  // 0 on the edges of the small triangle (first three)
out vec2 GBarycentric;

void main() {
  for (int i = 0; i < 3; i++) {
    vec4 corner = vec4(0.0);
    corner[i] = 1.0;
    gl_Position = gl_in[i].gl_Position;
    gl_PrimitiveID = VPatch[0];
    GPosition = VPosition[i];
    XYZPosition = RPosition[i];
    GNormal = VNormal[i];
    GEdgeDistance = VEdgeDistance[i];
    GTessDistance = corner;
    GBarycentric = VBarycentric[i];
    vec3 W = XYZPosition / scenescaling.w + scenescaling.xyz;
    gl_ClipDistance[0] = dot(W, CutPlane.xyz) - CutPlane.w;
    EmitVertex();
  }
  EndPrimitive();
}
