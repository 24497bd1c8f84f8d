// A caption-less page window draws caption buttons over its page: the page keeps their area
// clear, and the main script changes their colours and height. A window without the overlay,
// colours that are no CSS colours and arguments that are no options are refused; what was set
// before an error stays.
const { app, BrowserWindow } = require('brindlex');
const system = process._linkedBinding('brindlex_window_testing');
const pages = process._linkedBinding('brindlex_page_window_testing');

require('../../windows/common/give_up')(app);

const attempt = require('../../windows/common/attempt');

app.whenReady().then(() => {
  const plain = new BrowserWindow({ show: false });
  attempt('a window without the overlay', () => plain.setTitleBarOverlay({ color: 'red' }));

  const win = new BrowserWindow({
    width: 400, height: 300, captionStyle: 'hidden',
    captionButtonOverlay: { height: 40, color: '#102030', symbolColor: 'white' },
  });
  const show = (label) => {
    const { area, color, symbolColor } = system.getCaptionButtons(win.id);
    const kept = pages.getWindowControlsOverlay(win.webContents.id);
    console.log(`${label}: ${area.x},${area.y} ${area.width}x${area.height} ${color} on ` +
                `${symbolColor}, the page keeps ${kept.x},${kept.y} ${kept.width}x${kept.height}`);
  };
  show('at first');

  const cases = [
    ['colours and height', { color: 'rgb(200, 0, 0)', symbolColor: '#00ff00', height: 32 }],
    ['the height alone', { height: 50 }],
    ['a bad button colour', { color: 'no colour', height: 20 }],
    ['a good colour, a bad symbol colour', { color: 'blue', symbolColor: 'nope' }],
    ['nothing it knows', { width: 3 }],
    ['the height again', { height: 30 }],
  ];
  for (const [label, options] of cases) {
    attempt(label, () => win.setTitleBarOverlay(options));
    show(`  then`);
  }
  attempt('no options', () => win.setTitleBarOverlay());
  attempt('a number', () => win.setTitleBarOverlay(3));
  console.log(`a plain window's buttons: ${system.getCaptionButtons(plain.id)}`);
  app.quit();
});
