#version 330 core
in vec3 vWorldPos;
in vec3 vNormal;

// 0 lit, 1 unlit, 2 glass, 3 liquid (cut off at uSurfaceY; its inside shows as the surface)
uniform int uShading;
uniform vec4 uColor;
uniform vec3 uLightDir;  // towards the light
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform float uSurfaceY;

out vec4 fragColor;

void main() {
  if (uShading == 1) {
    fragColor = uColor;
    return;
  }
  vec3 n = normalize(vNormal);
  vec3 v = normalize(uCameraPos - vWorldPos);
  if (uShading == 3) {
    if (vWorldPos.y > uSurfaceY)
      discard;
    if (!gl_FrontFacing) {
      // Seen through the cut: the flat top of the liquid, a lighter shade of it.
      fragColor = vec4(mix(uColor.rgb, vec3(1.0), 0.35), uColor.a);
      return;
    }
  }
  if (!gl_FrontFacing)
    n = -n;
  float diffuse = max(dot(n, uLightDir), 0.0);
  vec3 h = normalize(uLightDir + v);
  float shininess = uShading == 2 ? 80.0 : 24.0;
  float specular = pow(max(dot(n, h), 0.0), shininess) * (uShading == 0 ? 0.15 : 0.9);
  vec3 rgb = uColor.rgb * (uAmbient + uLightColor * diffuse) + uLightColor * specular;
  float alpha = uColor.a;
  if (uShading == 2) {
    // Glass is clearer face on and brighter at grazing angles.
    float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0);
    rgb += vec3(rim * 0.6);
    alpha = clamp(uColor.a + rim * 0.5 + specular, 0.0, 1.0);
  }
  fragColor = vec4(rgb, alpha);
}
