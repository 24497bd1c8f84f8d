// The caption buttons drawn over a caption-less window follow the pointer through the window's
// non-client mouse messages: the one under it is hovered, a press and release on the same
// button runs it (maximize, then restore, then close), a release elsewhere runs nothing, and a
// button the window cannot use stays unpressed. The title bar follows the system's light or dark
// theme on the builds that can draw it dark, and on builds before Windows 11 the frame is asked
// to draw itself again.
const { app } = process._linkedBinding('brindlex_application');
const { BaseWindow } = process._linkedBinding('brindlex_base_window');
const system = process._linkedBinding('brindlex_window_testing');
const theme = process._linkedBinding('brindlex_theme_testing');

require('../common/give_up')(app);

const WM_NCACTIVATE = 0x0086;
const later = () => new Promise((resolve) => setTimeout(resolve, 20));

// A point on the screen 10 pixels into the window's button of `slot` (0 to 2) or, for -1, on
// its caption left of the buttons.
function at(win, slot) {
  const bounds = win.getBounds();
  const { area } = system.getCaptionButtons(win.id);
  const x = slot < 0 ? area.x - 50 : area.x + 10 + 45 * slot;
  return [bounds.x + x, bounds.y + area.y + 10];
}
const slots = { minimize: 0, maximize: 1, close: 2, caption: -1 };

function buttons(win) {
  const states = system.getCaptionButtons(win.id).buttons.map((button) => {
    const marks = [button.hovered && 'hovered', button.pressed && 'pressed',
                   !button.enabled && 'disabled'].filter(Boolean);
    return `${button.tooltip}${marks.length ? ` (${marks.join(', ')})` : ''}`;
  });
  return states.join(' ');
}

async function captionButtons() {
  const win = new BaseWindow({ x: 100, y: 100, width: 400, height: 300, captionStyle: 'hidden',
                               captionButtonOverlay: true });
  for (const name of ['maximize', 'unmaximize', 'closed'])
    win.on(name, () => console.log(`  event: ${name}`));
  const steps = [
    ['over minimize', 'move', 'minimize'],
    ['over close', 'move', 'close'],
    ['over the caption between nothing', 'move', 'caption'],
    ['gone', 'leave', 'caption'],
    ['pressed on maximize', 'down', 'maximize'],
    ['released on maximize', 'up', 'maximize'],
    ['pressed on restore', 'down', 'maximize'],
    ['released on restore', 'up', 'maximize'],
    ['pressed on minimize', 'down', 'minimize'],
    ['released on close', 'up', 'close'],
    ['pressed on close', 'down', 'close'],
    ['released on close', 'up', 'close'],
  ];
  for (const [label, kind, where] of steps) {
    system.injectNonClientMouse(win.id, kind, ...at(win, slots[where]));
    if (win.isDestroyed())
      break;
    console.log(`${label}: ${buttons(win)}`);
  }
  await later();
  console.log(`closed by its button: ${win.isDestroyed()}`);

  const fixed = new BaseWindow({ x: 100, y: 100, width: 400, height: 300, captionStyle: 'hidden',
                                 captionButtonOverlay: true, resizable: false });
  system.injectNonClientMouse(fixed.id, 'down', ...at(fixed, slots.maximize));
  console.log(`a window that cannot resize, pressed on maximize: ${buttons(fixed)}`);
  system.injectNonClientMouse(fixed.id, 'up', ...at(fixed, slots.maximize));
  console.log(`  maximized: ${fixed.isMaximized()}`);
  fixed.destroy();
}

function darkTitleBars() {
  system.setSystemBuild(19045);
  const win = new BaseWindow({ show: false });
  const redraws = [];
  win.hookWindowMessage(WM_NCACTIVATE, (wParam) => redraws.push(wParam.readUInt32LE(0)));
  system.setSystemBuild(18363);
  const old = new BaseWindow({ show: false });
  const show = (label) => {
    console.log(`${label}: title bar ${system.getDarkTitleBar(win.id)}, redrawn with ` +
                `[${redraws.splice(0).join(',')}]; an older build's ${system.getDarkTitleBar(old.id)}`);
  };
  show('light system');
  system.setSystemBuild(19045);
  theme.setSystemDark(true);
  show('dark system');
  theme.setContrastPreference(true, false);
  show('with contrast');
  theme.setContrastPreference(false, false);
  show('without contrast');
  system.setSystemBuild(22631);
  theme.setSystemDark(false);
  show('light again on Windows 11');
  theme.setSystemDark(true);
  show('dark again on Windows 11');
  win.destroy();
  old.destroy();
  theme.setSystemDark(false);
  console.log('a change after the windows went: no one follows it');
}

// The window closed by its button is not the last one to matter.
app.on('window-all-closed', () => {});

app.whenReady().then(async () => {
  await captionButtons();
  darkTitleBars();
  app.quit();
});
