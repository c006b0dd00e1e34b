// Instanced flat-shaded primitives. No #version line: the loader adds one
// for desktop GL 3.3 or GLES 3.0. Lighting is per face, so it is done here;
// the fragment shader adds only the sun's shadow and the fog.
layout(location = 0) in vec3 aPos;
layout(location = 1) in float aCap;
layout(location = 8) in vec3 aNormal;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec4 iScale;  // xyz: size of the unit mesh, w: capsule half length
layout(location = 7) in vec4 iColor;

uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform vec3 uCameraPos;
uniform vec3 uCameraForward;
uniform vec3 uSunDir;  // the way the light travels
uniform vec3 uSunColor;
uniform vec3 uAmbient;

out vec3 vBase;     // ambient light on the surface
out vec3 vSun;      // what the sun adds where it is not shadowed
out vec3 vShadow;   // position in the shadow map, biased
out float vDepth;   // along the view, for the fog
out float vAlpha;

void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec3 local = aPos * iScale.xyz + vec3(0.0, aCap * iScale.w, 0.0);
  vec4 world = model * vec4(local, 1.0);
  // Normals take the inverse of the mesh's stretch (exact for a stretch then a rotation).
  vec3 n = normalize(mat3(model) * (aNormal / max(abs(iScale.xyz), vec3(1e-4))));
  float ndl = max(dot(n, -uSunDir), 0.0);
  vBase = iColor.rgb * uAmbient * (0.75 + 0.25 * n.y);
  vSun = iColor.rgb * uSunColor * ndl;
  // Faces turned from the sun need more bias against self-shadowing.
  vShadow = (uShadowMatrix * world).xyz - vec3(0.0, 0.0, 0.0008 + 0.0025 * (1.0 - ndl));
  vDepth = dot(world.xyz - uCameraPos, uCameraForward);
  vAlpha = iColor.a;
  gl_Position = uViewProj * world;
}
