#version 410
// Straight triangles: flat normal, the element's parameters at its
// vertices, shrink about the centroid and the cut-plane distance.

layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;

in vec3 VPosition[];
in vec3 VNormal[];
in vec3 RPosition[];

uniform float shrink;
uniform vec4 scenescaling;
uniform vec4 CutPlane;

out vec3 GPosition;      // eye space, not shrunk
out vec3 GNormal;        // eye space
out vec3 XYZPosition;    // scene-normalised, shrunk
out vec3 GEdgeDistance;  // 0 on the element's edges
out vec3 GTessDistance;  // 0 on the edges of the drawn triangle
out vec2 GBarycentric;   // (u, v) of the element

void main() {
  vec4 G = 0.333333 * (gl_in[0].gl_Position + gl_in[1].gl_Position + gl_in[2].gl_Position);
  vec3 RG = 0.333333 * (RPosition[0] + RPosition[1] + RPosition[2]);
  vec3 N = normalize(cross(VPosition[1] - VPosition[0], VPosition[2] - VPosition[0]));
  for (int i = 0; i < 3; i++) {
    vec3 corner = vec3(0.0);
    corner[i] = 1.0;
    gl_Position = G + shrink * (gl_in[i].gl_Position - G);
    gl_PrimitiveID = gl_PrimitiveIDIn;
    GPosition = VPosition[i];
    XYZPosition = RG + shrink * (RPosition[i] - RG);
    GNormal = N;
    GEdgeDistance = corner;
    GTessDistance = corner;
    GBarycentric = corner.xy;
    vec3 W = XYZPosition / scenescaling.w + scenescaling.xyz;
    gl_ClipDistance[0] = dot(W, CutPlane.xyz) - CutPlane.w;
    EmitVertex();
  }
  EndPrimitive();
}
