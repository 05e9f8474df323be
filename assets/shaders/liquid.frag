in vec3 vWorldPos;
in vec3 vNormal;
in vec3 vDiffuse;

// The liquid volume cut off at a world height, so its surface stays level however the bottle
// turns; through the cut its inside faces show as the flat top of the liquid. The cut leans by
// uSurfaceSlope.y per unit of world x about the liquid's axis at x = uSurfaceSlope.x (its slosh),
// and a bright band just under it marks the surface against the glass. uFlash (0..1) draws it
// towards white for a hit's flash.
uniform vec4 uColor;
uniform float uSurfaceY;
uniform vec2 uSurfaceSlope;
uniform float uFlash;

out vec4 fragColor;

void main() {
  float below = uSurfaceY + uSurfaceSlope.y * (vWorldPos.x - uSurfaceSlope.x) - vWorldPos.y;
  if (below < 0.0)
    discard;
  vec3 rgb;
  if (!gl_FrontFacing) {
    rgb = mix(uColor.rgb, vec3(1.0), 0.35);
  } else {
    float band = 1.0 - smoothstep(0.02, 0.07, below);
    rgb = mix(uColor.rgb * vDiffuse, mix(uColor.rgb, vec3(1.0), 0.55), band);
  }
  fragColor = vec4(mix(rgb, vec3(1.0), uFlash), uColor.a);
}
