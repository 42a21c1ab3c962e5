#version 400 core
// Positions straight through, scaled into the unit view.
layout(location = 0) in vec3 position;
uniform float scaling = 1.0;
void main() {
  gl_Position = vec4(scaling * position, 1.0);
}
