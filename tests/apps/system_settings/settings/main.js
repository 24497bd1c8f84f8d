// The desktop's settings read by the system settings object: system colours by name, the accent
// colour (and its event when the window manager reports a new one, once per change), the capture
// devices' access statuses, the animation settings, and the colour-changed event once the
// application is ready; bad names and media types throw. Prints one line per step and quits.
const { app, systemPreferences: settings } = require('brindlex');
const system = process._linkedBinding('brindlex_system_settings_testing');

const print = (line) => console.log(line);
const giveUp = setTimeout(() => { print('gave up'); process.exit(1); }, 20000);

function attempt(label, action) {
  try {
    print(`${label}: ${JSON.stringify(action())}`);
  } catch (error) {
    print(`${label}: ${error.name}: ${error.message}`);
  }
}

settings.on('accent-color-changed', (event, color) => print(`accent-color-changed ${color}`));
settings.on('color-changed', (event) => print(`color-changed ${typeof event.preventDefault}`));
system.setSystemColor(5, 0x102030);
print('a colour change before ready is heard by nobody');

app.whenReady().then(async () => {
  attempt('window', () => settings.getColor('window'));
  attempt('highlight', () => settings.getColor('highlight'));
  attempt('unknown colour', () => settings.getColor('no-such-colour'));
  attempt('colour of a number', () => settings.getColor(7));
  attempt('accent', () => settings.getAccentColor());
  system.setAccentColor(0x80112233);
  system.setAccentColor(0x80112233);
  system.setAccentColor(0xff445566);
  attempt('accent now', () => settings.getAccentColor());
  system.setAccentColorFails(true);
  attempt('accent that cannot be read', () => settings.getAccentColor());
  for (const type of ['microphone', 'camera', 'screen'])
    attempt(type, () => settings.getMediaAccessStatus(type));
  for (const [status, fails] of [[0, false], [2, false], [3, false], [9, false], [2, true]]) {
    system.setMediaAccess('camera', status, fails);
    attempt(`camera ${status}${fails ? ' failing' : ''}`, () => settings.getMediaAccessStatus('camera'));
  }
  attempt('media type that is none', () => settings.getMediaAccessStatus('speaker'));
  attempt('aero glass', () => settings.isAeroGlassEnabled());
  attempt('animations', () => settings.getAnimationSettings());
  system.setClientAreaAnimation(false);
  attempt('animations off', () => settings.getAnimationSettings());
  // The settings object hears that launching finished on a task after the ready promise's own.
  await new Promise((resolve) => setTimeout(resolve, 10));
  system.setSystemColor(5, 0x405060);
  attempt('window after the change', () => settings.getColor('window'));
  attempt('made by a script', () => new settings.constructor());
  clearTimeout(giveUp);
  app.quit();
});
