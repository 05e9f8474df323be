layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aCorner;  // -1..1 across the sprite
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aShape;

uniform mat4 uViewProj;

out vec2 vCorner;
// The same at every corner of a sprite: not interpolated.
flat out vec4 vColor;
flat out int vShape;

void main() {
  vCorner = aCorner;
  vColor = aColor;
  vShape = int(aShape + 0.5);
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
