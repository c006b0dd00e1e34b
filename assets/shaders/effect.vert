// Particles (camera-facing quads, one instance each) and trail ribbons
// (plain triangles with a zero size) share this program.
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCenter;  // xyz: position, w: size across
layout(location = 2) in vec4 aColor;

uniform mat4 uViewProj;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform vec3 uCameraPos;

out vec4 vColor;
out vec2 vCorner;
out float vDistance;

void main() {
  vec3 world = aCenter.xyz + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * aCenter.w;
  vColor = aColor;
  vCorner = aCorner;
  vDistance = length(world - uCameraPos);
  gl_Position = uViewProj * vec4(world, 1.0);
}
