// One sun with a shadow map, hemisphere ambient and exponential fog. The
// face normal comes from screen-space derivatives, so every face is flat.
in vec3 vWorld;
in vec4 vColor;
in vec3 vShadow;

uniform vec3 uCameraPos;
uniform vec3 uSunDir;  // the way the light travels
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform float uShadowStrength;
uniform float uShadowOn;
uniform sampler2DShadow uShadowMap;
uniform vec3 uFogColor;
uniform float uFogDensity;

layout(location = 0) out vec4 oColor;

float SunVisibility(float ndl) {
  if (uShadowOn < 0.5) return 1.0;
  if (any(lessThan(vShadow, vec3(0.0))) || any(greaterThan(vShadow, vec3(1.0)))) return 1.0;
  // Steeper faces need more bias against self-shadowing. One linear-filtered
  // compare gives a 2x2 soft edge: more taps cost too much on llvmpipe.
  float bias = 0.0008 + 0.0025 * (1.0 - ndl);
  return texture(uShadowMap, vec3(vShadow.xy, vShadow.z - bias));
}

void main() {
  vec3 toCamera = uCameraPos - vWorld;
  vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
  if (dot(n, toCamera) < 0.0) n = -n;
  float ndl = max(dot(n, -uSunDir), 0.0);
  float sun = ndl > 0.0 ? ndl * mix(1.0, SunVisibility(ndl), uShadowStrength) : 0.0;
  vec3 ambient = uAmbient * (0.75 + 0.25 * n.y);
  vec3 color = vColor.rgb * (ambient + uSunColor * sun);
  float fog = exp(-uFogDensity * length(toCamera));
  oColor = vec4(mix(uFogColor, color, fog), vColor.a);
}
