// Writes the reference colour-scheme values our theme code is checked against.
// Usage: in a scratch directory, `npm install @material/material-color-utilities@0.3.0`,
// copy this file there and run `node generate_scheme_fixture.mjs > tests/fixtures/scheme_3b82f6.json`.
import {
  Hct,
  MaterialDynamicColors,
  SchemeTonalSpot,
} from '@material/material-color-utilities';

const seed = 0xff3b82f6;
const roles = [
  'primary', 'onPrimary', 'primaryContainer', 'onPrimaryContainer', 'inversePrimary',
  'secondary', 'onSecondary', 'secondaryContainer', 'onSecondaryContainer',
  'tertiary', 'onTertiary', 'tertiaryContainer', 'onTertiaryContainer',
  'error', 'onError', 'errorContainer', 'onErrorContainer',
  'background', 'onBackground', 'surface', 'onSurface', 'surfaceVariant', 'onSurfaceVariant',
  'surfaceDim', 'surfaceBright', 'surfaceContainerLowest', 'surfaceContainerLow',
  'surfaceContainer', 'surfaceContainerHigh', 'surfaceContainerHighest',
  'inverseSurface', 'inverseOnSurface', 'outline', 'outlineVariant', 'shadow', 'scrim',
  'surfaceTint',
];

const hex = (argb) => '#' + (argb >>> 0).toString(16).toUpperCase().padStart(8, '0');

function scheme(isDark) {
  const s = new SchemeTonalSpot(Hct.fromInt(seed), isDark, 0.0);
  const out = {};
  for (const role of roles) out[role] = hex(MaterialDynamicColors[role].getArgb(s));
  return out;
}

// Round trips: colours into hue/chroma/tone, and hue/chroma/tone back into colours.
const argbSamples = [seed, 0xff000000, 0xffffffff, 0xffff0000, 0xff00ff00, 0xff0000ff,
                     0xff808080, 0xffffeb3b, 0xff0f172a, 0xfff44336];
const hctSamples = [[258.5, 36, 40], [258.5, 16, 90], [318.5, 24, 80], [25, 84, 40],
                    [120, 200, 50], [0, 0, 50], [282.8, 150, 10], [200, 50, 99]];
const toHct = argbSamples.map((argb) => {
  const h = Hct.fromInt(argb);
  return {argb: hex(argb), hue: h.hue, chroma: h.chroma, tone: h.tone};
});
const fromHct = hctSamples.map(([hue, chroma, tone]) =>
  ({hue, chroma, tone, argb: hex(Hct.from(hue, chroma, tone).toInt())}));

console.log(JSON.stringify({seed: hex(seed), light: scheme(false), dark: scheme(true),
                            toHct, fromHct}, null, 2));
