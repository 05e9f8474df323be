// A ring of waves round the centre (given in 0..1 of the screen, from the lower left), fading out
// within a few bottle heights, so the picture bends round the hit while the far walls stay
// straight. The strength is in pixels of a 960-pixel-tall screen, so it looks the same at any
// size; at 0 every pixel reads its own texel and the frame passes through unchanged.
uniform sampler2D uImage;
uniform float uAmount;
uniform vec2 uCentre;
uniform vec2 uResolution;
out vec4 fragColor;

void main() {
  vec2 size = uResolution;
  float unit = size.y / 960.0;
  vec2 d = gl_FragCoord.xy - uCentre * size;
  float dist = length(d) / unit;
  // Full near the centre, a tenth of it at 130 px, nothing from 180 px on (about a bottle
  // height and a half), so edges farther off never wobble. The waves are long enough that even
  // the first, strongest frame bends the picture without folding it over (no mirrored text).
  float reach = exp(-(dist * dist) / (2.0 * 60.0 * 60.0)) * (1.0 - smoothstep(120.0, 180.0, dist));
  float wave = sin(dist / 16.0) * reach;
  vec2 dir = dist > 0.0 ? d / (dist * unit) : vec2(0.0);
  vec2 offset = dir * wave * uAmount * 0.5 * unit;
  ivec2 at = ivec2(floor(gl_FragCoord.xy + offset));
  at = clamp(at, ivec2(0), ivec2(size) - 1);
  fragColor = texelFetch(uImage, at, 0);
}
