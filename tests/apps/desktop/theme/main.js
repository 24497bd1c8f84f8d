// The native theme: the system's choice and the application's override, the contrast and
// transparency preferences, and the updated event (after the change, only when an answer
// changed). Run with --system-theme-for-testing. Prints what it saw, then quits.
const { app, nativeTheme } = require('brindlex');
const testing = process._linkedBinding('brindlex_theme_testing');

const print = (line) => console.log(line);
const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));
let updates = 0;
nativeTheme.on('updated', (event) => { updates += 1; });
const state = () => `dark ${nativeTheme.shouldUseDarkColors} source ${nativeTheme.themeSource} ` +
  `contrast ${nativeTheme.shouldUseHighContrastColors} inverted ${nativeTheme.shouldUseInvertedColorScheme} ` +
  `transparency ${nativeTheme.prefersReducedTransparency}`;
const step = async (label, change) => {
  change();
  const during = updates;
  await nextTask();
  print(`${label}: ${state()}; updates ${during} during, ${updates - during} after`);
  updates = 0;
};

app.whenReady().then(async () => {
  print(`at first: ${state()}`);
  await step('system goes dark', () => testing.setSystemDark(true));
  await step('source dark on a dark system', () => { nativeTheme.themeSource = 'dark'; });
  await step('source light', () => { nativeTheme.themeSource = 'light'; });
  await step('system goes light under light', () => testing.setSystemDark(false));
  await step('source system', () => { nativeTheme.themeSource = 'system'; });
  await step('contrast, inverted', () => testing.setContrastPreference(true, true));
  await step('less transparency', () => testing.setReducedTransparency(true));
  for (const value of ['Dark', 'light ', 1, null]) {
    try {
      nativeTheme.themeSource = value;
      print(`source ${JSON.stringify(value)}: no error`);
    } catch (error) {
      print(`source ${JSON.stringify(value)}: ${error.name}: ${error.message}`);
    }
  }
  nativeTheme.shouldUseDarkColors = true;
  print(`read-only stays: ${nativeTheme.shouldUseDarkColors} source ${nativeTheme.themeSource}`);
  app.quit();
});
