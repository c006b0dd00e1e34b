// The sun's shadow map and exponential fog over the per-face light.
in vec3 vBase;
in vec3 vSun;
in vec3 vShadow;
in float vDepth;
in float vAlpha;

uniform float uShadowStrength;
uniform float uShadowOn;
uniform sampler2DShadow uShadowMap;
uniform vec3 uFogColor;
uniform float uFogDensity;

layout(location = 0) out vec4 oColor;

void main() {
  vec3 color = vBase + vSun;
  // One linear-filtered compare gives a 2x2 soft edge; more taps cost too much on llvmpipe.
  // A scene drawn smaller samples the map with one nearest tap.
  if (uShadowOn > 0.5 && vSun != vec3(0.0) && all(greaterThan(vShadow, vec3(0.0))) &&
      all(lessThan(vShadow, vec3(1.0))))
    color = vBase + vSun * mix(1.0, texture(uShadowMap, vShadow), uShadowStrength);
  float fog = exp(-uFogDensity * max(vDepth, 0.0));
  oColor = vec4(mix(uFogColor, color, fog), vAlpha);
}
