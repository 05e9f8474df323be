in vec3 vWorldPos;
in vec3 vNormal;
in vec3 vDiffuse;

// 0 lit, 1 unlit, 2 glass, 3 liquid, 4 sky. Lit surfaces take their light from the vertices: the
// arena is flat faces, and a cheap fragment keeps software drivers at frame rate. uFlash (0..1)
// draws the object towards white, and glass towards opaque, for a hit's flash. One program for
// them all: a software driver compiles each program afresh for the first frame that draws with it.
uniform int uShading;
uniform vec4 uColor;
uniform float uFlash;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uCameraPos;

// The liquid volume cut off at a world height, so its surface stays level however the bottle
// turns; through the cut its inside faces show as the flat top of the liquid. The cut leans by
// uSurfaceSlope.y per unit of world x about the liquid's axis at x = uSurfaceSlope.x (its slosh),
// and a bright band just under it marks the surface against the glass.
uniform float uSurfaceY;
uniform vec2 uSurfaceSlope;

out vec4 fragColor;

void main() {
  // The backdrop: the theme's sky colour, a little lighter at the top of the screen and a little
  // deeper at the bottom, so the open space above the arena reads as air rather than a flat fill.
  // Its normals carry the picture's coordinates, 0 at the bottom to 1 at the top.
  if (uShading == 4) {
    vec3 top = mix(uColor.rgb, vec3(1.0), 0.22);
    vec3 bottom = uColor.rgb * 0.88;
    float t = smoothstep(0.0, 1.0, vNormal.y);
    fragColor = vec4(mix(bottom, top, t), 1.0);
    return;
  }
  if (uShading == 3) {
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
    return;
  }
  if (uShading == 0) {
    fragColor = vec4(mix(uColor.rgb * vDiffuse, vec3(1.0), uFlash), uColor.a);
    return;
  }
  if (uShading == 1) {
    fragColor = vec4(mix(uColor.rgb, vec3(1.0), uFlash), uColor.a);
    return;
  }
  // Glass: clear face on, brighter at grazing angles, with a sharp highlight.
  vec3 n = normalize(gl_FrontFacing ? vNormal : -vNormal);
  vec3 v = normalize(uCameraPos - vWorldPos);
  vec3 h = normalize(uLightDir + v);
  float specular = pow(max(dot(n, h), 0.0), 80.0) * 0.9;
  float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0);
  vec3 rgb = uColor.rgb * vDiffuse + uLightColor * specular + vec3(rim * 0.6);
  float alpha = clamp(uColor.a + rim * 0.5 + specular, 0.0, 1.0);
  fragColor = vec4(mix(rgb, vec3(1.0), uFlash), mix(alpha, 0.85, uFlash));
}
