layout(location = 0) in vec3 aPosition;  // pixels from the lower left, or world space
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;      // local pixel position in the rect, half size
layout(location = 4) in vec4 aStyle;      // corner radius, 1 for text, icon number, unused
layout(location = 5) in vec4 aIconColor;

uniform mat4 uProjection;
// A label's mesh is built once in its own units; this places it (identity for the batch).
uniform mat4 uModel;
// The canvas groups' fade over a label's stored colours (1 for the batch).
uniform float uAlpha;

out vec2 vUv;
out vec4 vShape;
// The same at every corner of a quad: not interpolated, which saves the rasteriser the work.
flat out vec4 vColor;
flat out vec4 vStyle;
flat out vec4 vIconColor;

void main() {
  vUv = aUv;
  vColor = vec4(aColor.rgb, aColor.a * uAlpha);
  vShape = aShape;
  vStyle = aStyle;
  vIconColor = vec4(aIconColor.rgb, aIconColor.a * uAlpha);
  gl_Position = uProjection * uModel * vec4(aPosition, 1.0);
}
