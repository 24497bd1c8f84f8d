// A tray icon in the notification area: its image and tooltip as the shell shows them, the
// shell's clicks, pointer moves and balloon events turned into the tray's events, a right click
// showing the context menu whose item then runs, the icon added again when the shell restarts,
// and what the tray refuses. Prints one line per step and quits.
const { app, Tray, Menu } = require('brindlex');
const { imageModule } = process._linkedBinding('brindlex_image');
const user = process._linkedBinding('brindlex_window_testing');

require('../common/give_up')(app);

const print = (line) => console.log(line);
const later = (ms = 30) => new Promise((resolve) => setTimeout(resolve, ms));
const rect = ({ x, y, width, height }) => `${x},${y} ${width}x${height}`;

function attempt(label, action) {
  try {
    print(`${label}: ${action()}`);
  } catch (error) {
    print(`${label}: ${error.name}: ${error.message}`);
  }
}

attempt('before ready', () => new Tray('icon.png'));

app.whenReady().then(async () => {
  const pixels = Buffer.alloc(16 * 16 * 4, 0x80);
  const image = imageModule.createFromPixels(pixels, { width: 16, height: 16 });
  attempt('a GUID that is none', () => new Tray(image, 'not-a-guid'));
  attempt('an image that is none', () => new Tray(5));
  const tray = new Tray(image, '{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}');
  tray.setToolTip('Brindlex at work');
  for (const name of ['click', 'double-click', 'right-click', 'middle-click']) {
    tray.on(name, (event, bounds, position) =>
      print(`${name} shift ${event.shiftKey} bounds ${rect(bounds)}${position ? ` at ${position.x},${position.y}` : ''}`));
  }
  for (const name of ['balloon-show', 'balloon-click', 'balloon-closed'])
    tray.on(name, (event) => print(`${name} ${typeof event.preventDefault}`));
  for (const name of ['mouse-enter', 'mouse-leave', 'mouse-move'])
    tray.on(name, (event, position) => print(`${name} at ${position.x},${position.y}`));
  const left = new Promise((resolve) => tray.once('mouse-leave', resolve));

  let [icon] = user.getTrayIcons().slice(-1);
  print(`icon ${icon.id}: "${icon.toolTip}" image ${icon.hasImage} bounds ${rect(icon.bounds)} ` +
        `= ${rect(tray.getBounds())}`);
  const { x, y } = icon.bounds;
  user.setCursorPosition(x + 4, y + 4);
  for (const event of ['left-down', 'left-double', 'middle-down', 'right-down', 'right-double'])
    user.sendTrayEvent(icon.id, event);
  await later();

  tray.displayBalloon({ title: 'Copied', content: 'All files are there', iconType: 'info', noSound: true });
  [icon] = user.getTrayIcons().slice(-1);
  print(`balloon "${icon.balloonTitle}" "${icon.balloonText}" flags ${icon.balloonFlags}`);
  for (const event of ['balloon-show', 'balloon-click', 'balloon-hide', 'balloon-timeout'])
    user.sendTrayEvent(icon.id, event);
  await later();
  attempt('a balloon without content', () => tray.displayBalloon({ title: 'Only a title' }));

  user.sendTrayEvent(icon.id, 'mouse-move');
  await later();
  user.setCursorPosition(10, 10);
  user.sendTrayEvent(icon.id, 'mouse-move');
  // The pointer is found elsewhere by the next check, a quarter of a second on.
  await left;

  const menu = Menu.buildFromTemplate([{ label: 'Show', click: () => print('show chosen') }, { label: 'Quit' }]);
  tray.setContextMenu(menu);
  user.setCursorPosition(x + 2, y + 2);
  user.sendTrayEvent(icon.id, 'right-down');
  await later();
  const open = user.getOpenMenu();
  print(`context menu at ${open.x},${open.y}: ${open.items.map((item) => item.label)}`);
  user.chooseOpenMenuItem('Show');
  attempt('a context menu that is none', () => tray.setContextMenu(undefined));

  user.restartShell();
  print(`icons while the shell restarts: ${user.getTrayIcons().length}`);
  await later();
  [icon] = user.getTrayIcons().slice(-1);
  print(`added again: ${icon.id} image ${icon.hasImage} tooltip "${icon.toolTip}"`);

  const count = user.getTrayIcons().length;
  tray.destroy();
  print(`destroyed ${tray.isDestroyed()}, icons ${count} -> ${user.getTrayIcons().length}`);
  attempt('a destroyed tray', () => tray.setToolTip('again'));
  app.quit();
});
