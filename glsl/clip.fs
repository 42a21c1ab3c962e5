#version 400
// Outline of the cut plane: one colour.

struct MaterialInfo {
  vec3 Kd;
};
uniform MaterialInfo Material;

layout(location = 0) out vec4 FragColor;

void main() {
  FragColor = vec4(Material.Kd, 1.0);
}
