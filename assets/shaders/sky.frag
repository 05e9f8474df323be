// The backdrop: the theme's sky colour, a little lighter at the top of the screen and a little
// deeper at the bottom, so the open space above the arena reads as air rather than a flat fill.
in vec2 vUv;
uniform vec3 uSky;
out vec4 fragColor;

void main() {
  vec3 top = mix(uSky, vec3(1.0), 0.22);
  vec3 bottom = uSky * 0.88;
  float t = smoothstep(0.0, 1.0, vUv.y);
  fragColor = vec4(mix(bottom, top, t), 1.0);
}
