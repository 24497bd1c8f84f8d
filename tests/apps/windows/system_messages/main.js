// The system's own messages, injected through the window testing module, drive a window's
// events: a user resize and move (vetoed, and let through), a window that cannot move, size
// changes, the end of the session, the taskbar's progress and thumbnail buttons, and the close
// box, whose close ends the application.
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { BaseWindow } = process._linkedBinding('brindlex_base_window');
const system = process._linkedBinding('brindlex_window_testing');

require('../common/give_up')(app);
app.on('quit', () => console.log('quit'));

const rect = (r) => `${r.x},${r.y} ${r.width}x${r.height}`;

app.whenReady().then(() => {
  const win = new BaseWindow({ x: 100, y: 100, width: 400, height: 300 });
  for (const name of ['maximize', 'unmaximize', 'minimize', 'restore', 'resized', 'moved',
                      'session-end', 'close', 'closed'])
    win.on(name, () => console.log(`event: ${name}`));

  let veto = true;
  win.on('will-resize', (event, bounds, details) => {
    console.log(`will-resize to ${rect(bounds)} at the ${details.edge} edge` +
                `${veto ? ', vetoed' : ''}`);
    if (veto)
      event.preventDefault();
  });
  console.log(`left: ${rect(system.injectSizing(win.id, 'right', { x: 100, y: 100, width: 500,
                                                                  height: 300 }))}`);
  system.injectExitSizeMove(win.id);
  veto = false;
  console.log(`left: ${rect(system.injectSizing(win.id, 'bottom-left',
                                                { x: 90, y: 100, width: 410, height: 350 }))}`);
  system.injectExitSizeMove(win.id);

  win.on('will-move', (event, bounds) => console.log(`will-move to ${rect(bounds)}`));
  win.setMovable(false);
  console.log(`left: ${rect(system.injectMoving(win.id, { x: 0, y: 0, width: 410, height: 350 }))}`);
  system.injectExitSizeMove(win.id);

  system.injectSize(win.id, 'maximized', 800, 600);
  system.injectSize(win.id, 'maximized', 800, 600);
  system.injectSize(win.id, 'restored', 400, 300);
  system.injectSize(win.id, 'minimized', 0, 0);
  system.injectSize(win.id, 'restored', 400, 300);
  system.injectEndSession(win.id, false);
  system.injectEndSession(win.id, true);

  // The progress table: above 1 indeterminate, below 0 none, else the mode's bar in hundredths.
  for (const [progress, options] of [[0.456], [1.5], [-0.5], [0.3, { mode: 'paused' }],
                                     [0.3, { mode: 'Paused' }], [0.7, { mode: 'error' }],
                                     [0.2, { mode: 'none' }], [0.2, { mode: 'indeterminate' }],
                                     [NaN]]) {
    win.setProgressBar(progress, options);
    const shown = system.getTaskbarProgress(win.id);
    console.log(`progress ${progress} ${JSON.stringify(options)}: state ${shown.state}, ` +
                `${shown.completed} of ${shown.total}`);
  }

  const icon = path.join(__dirname, 'button.png');
  const clicked = (name) => () => console.log(`clicked ${name}`);
  console.log(`two buttons: ${win.setThumbarButtons([
    { icon, tooltip: 'Play', click: clicked('play') },
    { icon, flags: ['disabled', 'nobackground'], click: clicked('stop') },
  ])}`);
  for (const button of system.getThumbnailButtons(win.id))
    console.log(`  ${button.id} flags ${button.flags} "${button.tooltip}" icon ${button.hasIcon}`);
  system.clickThumbnailButton(win.id, 0);
  system.clickThumbnailButton(win.id, 1);
  system.clickThumbnailButton(win.id, 2);
  console.log(`eight buttons: ${win.setThumbarButtons(new Array(8).fill({ icon }))}, ` +
              `still ${system.getThumbnailButtons(win.id)[0].tooltip}`);
  try {
    win.setThumbarButtons([{ icon }, { tooltip: 'no icon' }]);
  } catch (error) {
    console.log(`a button without an icon: ${error.name}`);
  }
  console.log(`an unknown flag: ${win.setThumbarButtons([{ icon, flags: ['enabled'] }])}`);
  system.clickThumbnailButton(win.id, 0);
  console.log(`no buttons: ${win.setThumbarButtons([])}`);

  system.injectClose(win.id);
});
