in vec3 vWorldPos;
in vec3 vNormal;
in vec3 vDiffuse;

// 0 lit, 1 unlit, 2 glass. Lit surfaces take their light from the vertices: the arena is flat
// faces, and a cheap fragment keeps software drivers at frame rate. uFlash (0..1) draws the
// object towards white, and glass towards opaque, for a hit's flash.
uniform int uShading;
uniform vec4 uColor;
uniform float uFlash;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uCameraPos;

out vec4 fragColor;

void main() {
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
