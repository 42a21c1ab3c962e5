#version 400 core
// One flat colour per draw.
uniform vec4 Color = vec4(1.0, 1.0, 1.0, 1.0);
out vec4 fragColor;
void main() {
  fragColor = Color;
}
