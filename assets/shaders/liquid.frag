in vec3 vWorldPos;
in vec3 vNormal;
in vec3 vDiffuse;

// The liquid volume cut off at a world height, so its surface stays level however the bottle
// turns; through the cut its inside faces show as the flat top of the liquid.
uniform vec4 uColor;
uniform float uSurfaceY;

out vec4 fragColor;

void main() {
  if (vWorldPos.y > uSurfaceY)
    discard;
  if (!gl_FrontFacing) {
    fragColor = vec4(mix(uColor.rgb, vec3(1.0), 0.35), uColor.a);
    return;
  }
  fragColor = vec4(uColor.rgb * vDiffuse, uColor.a);
}
