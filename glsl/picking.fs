#version 400 core
// Writes the picking number BasePicking + gl_PrimitiveID as RGBA bytes:
// red = bits 16..23, green = 8..15, blue = 0..7, alpha = 24..31.
uniform int BasePicking = 1;
out vec4 fragColor;
void main() {
  uint id = uint(BasePicking + gl_PrimitiveID);
  fragColor = vec4(float((id >> 16u) & 255u), float((id >> 8u) & 255u), float(id & 255u),
                   float((id >> 24u) & 255u)) / 255.0;
}
