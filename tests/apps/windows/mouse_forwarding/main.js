// A window that ignores the mouse but forwards its moves hears the desktop's mouse moves over
// it (as system messages, which a hook shows), none beside it, and none once it stops
// forwarding.
const { app } = process._linkedBinding('brindlex_application');
const { BaseWindow } = process._linkedBinding('brindlex_base_window');
const system = process._linkedBinding('brindlex_window_testing');

require('../common/give_up')(app);

const WM_MOUSEMOVE = 0x0200;
const later = () => new Promise((resolve) => setTimeout(resolve, 50));

app.whenReady().then(async () => {
  const win = new BaseWindow({ x: 100, y: 100, width: 400, height: 300, frame: false });
  win.hookWindowMessage(WM_MOUSEMOVE, (wParam, lParam) =>
    console.log(`mouse move at ${lParam.readInt16LE(0)},${lParam.readInt16LE(2)}`));
  win.setIgnoreMouseEvents(true, { forward: true });
  system.injectDesktopMouseMove(150, 160);
  system.injectDesktopMouseMove(5, 5);
  console.log('moved over it and beside it');
  await later();
  win.setIgnoreMouseEvents(false);
  system.injectDesktopMouseMove(160, 170);
  console.log('moved over it again');
  await later();
  app.quit();
});
