// Writes the reference table of generated colour schemes (neutral variant) that the theme tests
// compare our own scheme generator against, role by role. Run `npm ci` here, then
// `node --import ./js_extensions.mjs generate.mjs`; the table is committed, so neither node nor
// this package is needed to build or test the program.
import {writeFileSync} from 'node:fs';
import {fileURLToPath} from 'node:url';
import {Hct, SchemeNeutral, MaterialDynamicColors} from '@material/material-color-utilities';

const out = fileURLToPath(new URL('../../app/themes/tests/data/neutral_schemes.json', import.meta.url));

// The dark theme's seed is the Display P3 orange, which lies outside sRGB; 0xFFFA9300 is what
// the program paints it as (clamped in sRGB), so it is among the seeds.
const seeds = [0xFFFF9544, 0xFFFA9300, 0xFF6750A4, 0xFF4285F4, 0xFFFFEB3B, 0xFF009688, 0xFF808080];
const cases = [];
for (const seed of seeds) {
  for (const dark of [false, true]) {
    for (const contrast of [0, 1]) cases.push({seed, dark, contrast});
  }
}
for (const dark of [false, true]) {
  for (const contrast of [-1, 0.5]) cases.push({seed: 0xFF6750A4, dark, contrast});
}

const roles = [
  'primary', 'onPrimary', 'primaryContainer', 'onPrimaryContainer', 'primaryFixed',
  'primaryFixedDim', 'onPrimaryFixed', 'onPrimaryFixedVariant', 'secondary', 'onSecondary',
  'secondaryContainer', 'onSecondaryContainer', 'secondaryFixed', 'secondaryFixedDim',
  'onSecondaryFixed', 'onSecondaryFixedVariant', 'tertiary', 'onTertiary', 'tertiaryContainer',
  'onTertiaryContainer', 'tertiaryFixed', 'tertiaryFixedDim', 'onTertiaryFixed',
  'onTertiaryFixedVariant', 'error', 'onError', 'errorContainer', 'onErrorContainer', 'surface',
  'onSurface', 'surfaceDim', 'surfaceBright', 'surfaceContainerLowest', 'surfaceContainerLow',
  'surfaceContainer', 'surfaceContainerHigh', 'surfaceContainerHighest', 'surfaceVariant',
  'onSurfaceVariant', 'outline', 'outlineVariant', 'shadow', 'scrim', 'inverseSurface',
  'inverseOnSurface', 'inversePrimary', 'surfaceTint', 'background', 'onBackground',
];

const hex = (argb) => (argb >>> 0).toString(16).toUpperCase().padStart(8, '0');
const colors = new MaterialDynamicColors();
const table = cases.map(({seed, dark, contrast}) => {
  const scheme = new SchemeNeutral(Hct.fromInt(seed), dark, contrast);
  const values = {};
  for (const role of roles) values[role] = hex(colors[role]().getArgb(scheme));
  return {seed: hex(seed), dark, contrast, roles: values};
});
writeFileSync(out, JSON.stringify({generator: '@material/material-color-utilities 0.4.0, neutral variant', cases: table}, null, 1) + '\n');
console.log(`wrote ${table.length} schemes to ${out}`);
