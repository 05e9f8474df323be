in vec2 vUv;
in vec4 vColor;
in vec4 vShape;
in vec2 vStyle;

uniform sampler2D uFont;
out vec4 fragColor;

void main() {
  if (vStyle.y > 0.5) {
    float coverage = texture(uFont, vUv).r;
    fragColor = vec4(vColor.rgb, vColor.a * coverage);
    return;
  }
  float radius = vStyle.x;
  if (radius <= 0.0) {
    fragColor = vColor;
    return;
  }
  // Rounded rectangle by signed distance, antialiased over one screen pixel whatever the
  // canvas's units.
  vec2 q = abs(vShape.xy) - vShape.zw + vec2(radius);
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
  float a = clamp(0.5 - d / max(fwidth(d), 1e-4), 0.0, 1.0);
  fragColor = vec4(vColor.rgb, vColor.a * a);
}
