#version 330 core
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
  vDiffuse = uAmbient + uLightColor * max(dot(normalize(vNormal), uLightDir), 0.0);
  gl_Position = uViewProj * world;
}
