// Instanced flat-shaded primitives. No #version line: the loader adds one
// for desktop GL 3.3 or GLES 3.0.
layout(location = 0) in vec3 aPos;
layout(location = 1) in float aCap;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec4 iScale;  // xyz: size of the unit mesh, w: capsule half length
layout(location = 7) in vec4 iColor;

uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;

out vec3 vWorld;
out vec4 vColor;
out vec3 vShadow;

void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec3 local = aPos * iScale.xyz + vec3(0.0, aCap * iScale.w, 0.0);
  vec4 world = model * vec4(local, 1.0);
  vWorld = world.xyz;
  vColor = iColor;
  vShadow = (uShadowMatrix * world).xyz;
  gl_Position = uViewProj * world;
}
