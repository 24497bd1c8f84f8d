// What a window refuses: parents that cannot be one, menus that are none, and members of a window
// whose native side is gone; a hooked system message reaches its callback with its parameters as
// buffers, and the page-view members answer for a window without page views.
const { app } = process._linkedBinding('brindlex_application');
const { BaseWindow } = process._linkedBinding('brindlex_base_window');
const system = process._linkedBinding('brindlex_window_testing');

require('../common/give_up')(app);

function attempt(label, action) {
  try {
    console.log(`${label}: ${action()}`);
  } catch (error) {
    console.log(`${label}: ${error.name}: ${error.message}`);
  }
}

app.whenReady().then(() => {
  const win = new BaseWindow({ show: false });
  const gone = new BaseWindow({ show: false });
  gone.destroy();
  attempt('a destroyed parent option', () => new BaseWindow({ parent: gone }));
  attempt('a number as the parent option', () => new BaseWindow({ parent: 7, show: false }).getParentWindow());
  attempt('without new', () => BaseWindow());
  attempt('itself as parent', () => win.setParentWindow(win));
  attempt('a destroyed parent', () => win.setParentWindow(gone));
  attempt('an object as parent', () => win.setParentWindow({}));
  attempt('undefined as parent', () => win.setParentWindow(undefined));
  attempt('a menu that is none', () => win.setMenu(undefined));
  attempt('no menu', () => win.setMenu(null));
  attempt('the page views', () => `${win.getBrowserView()} ${win.getBrowserViews().length}`);
  attempt('a destroyed window', () => gone.getBounds());
  attempt('its id', () => gone.id);
  attempt('its destroy again', () => gone.destroy());
  attempt('a size with one argument', () => win.setSize(100));
  attempt('an unknown media source', () => win.moveAbove('window:1:2'));
  attempt('always on top, level 3', () => {
    win.setAlwaysOnTop(true, 'screen-saver', 3);
    return win.isAlwaysOnTop();
  });
  attempt('the handle', () => win.getNativeWindowHandle().length);

  const WM_SIZE = 0x0005;
  attempt('hook', () => win.hookWindowMessage(WM_SIZE, (wParam, lParam) => {
    console.log(`hooked: ${wParam.readBigUInt64LE()} ${lParam.readUInt16LE(0)}x${lParam.readUInt16LE(2)}`);
  }));
  attempt('hooked', () => win.isWindowMessageHooked(WM_SIZE));
  system.injectSize(win.id, 'maximized', 640, 480);
  win.unhookWindowMessage(WM_SIZE);
  system.injectSize(win.id, 'restored', 320, 240);
  attempt('hooked after the unhook', () => win.isWindowMessageHooked(WM_SIZE));
  attempt('a hook that is no function', () => win.hookWindowMessage(WM_SIZE, 'no'));
  win.setAppDetails({ appId: 'org.example.notes', appIconIndex: 2, relaunchCommand: 7,
                      relaunchDisplayName: 'Notes' });
  attempt('application details', () => JSON.stringify(system.getAppDetails(win.id)));
  app.quit();
});
