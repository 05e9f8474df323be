layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;

uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform vec3 uLightDir;  // towards the light
uniform vec3 uLightColor;
uniform vec3 uAmbient;

out vec3 vWorldPos;
out vec3 vNormal;
out vec3 vDiffuse;  // ambient + direct light, for surfaces lit without highlights

void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorldPos = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  // Ambient from a sky above and a warmer bounce below, so faces turned away from the key light
  // keep their shape instead of going flat.
  vec3 n = normalize(vNormal);
  vec3 ambient = uAmbient * mix(vec3(0.82, 0.8, 0.78), vec3(1.08, 1.08, 1.12), n.y * 0.5 + 0.5);
  vDiffuse = ambient + uLightColor * max(dot(n, uLightDir), 0.0);
  gl_Position = uViewProj * world;
}
