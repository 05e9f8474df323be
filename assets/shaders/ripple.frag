// A radial wave spreading from the centre (given in 0..1 of the screen, from the lower left).
// The strength is in pixels of a 960-pixel-tall screen, so it looks the same at any size; at 0
// every pixel reads its own texel and the frame passes through unchanged.
uniform sampler2D uImage;
uniform float _Amount;
uniform float _CenterX;
uniform float _CenterY;
uniform vec2 uResolution;
out vec4 fragColor;

void main() {
  vec2 size = uResolution;
  vec2 centre = vec2(_CenterX, _CenterY) * size;
  vec2 d = gl_FragCoord.xy - centre;
  float dist = length(d);
  float unit = size.y / 960.0;
  float wave = sin(dist / (18.0 * unit)) * exp(-dist / (400.0 * unit));
  vec2 dir = dist > 0.0 ? d / dist : vec2(0.0);
  vec2 offset = dir * wave * _Amount * 0.5 * unit;
  ivec2 at = ivec2(floor(gl_FragCoord.xy + offset));
  at = clamp(at, ivec2(0), ivec2(size) - 1);
  fragColor = texelFetch(uImage, at, 0);
}
