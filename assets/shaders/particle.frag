in vec2 vCorner;
flat in vec4 vColor;
flat in int vShape;
out vec4 fragColor;

// 0 a soft dot, 1 a five-pointed star, 2 a spark stretched along its motion, 3 a shadow that
// darkens most at its centre and fades out to its rim.
void main() {
  float r = length(vCorner);
  float a;
  if (vShape == 1) {
    float angle = atan(vCorner.y, vCorner.x);
    float star = 0.55 + 0.45 * cos(5.0 * angle);
    a = 1.0 - smoothstep(star * 0.9 - 0.08, star * 0.9, r);
  } else if (vShape == 2) {
    a = 1.0 - smoothstep(0.2, 1.0, abs(vCorner.y) + abs(vCorner.x) * 0.25);
  } else if (vShape == 3) {
    float k = clamp(1.0 - r * r, 0.0, 1.0);
    a = k * k;
  } else {
    a = 1.0 - smoothstep(0.5, 1.0, r);
  }
  if (a <= 0.0)
    discard;
  fragColor = vec4(vColor.rgb, vColor.a * a);
}
