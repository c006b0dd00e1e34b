// Depth of the shadow casters as the sun sees them.
layout(location = 0) in vec3 aPos;
layout(location = 1) in float aCap;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec4 iScale;

uniform mat4 uViewProj;

void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec3 local = aPos * iScale.xyz + vec3(0.0, aCap * iScale.w, 0.0);
  gl_Position = uViewProj * (model * vec4(local, 1.0));
}
