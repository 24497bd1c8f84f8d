// A picture view shows one image: made with new (and only so), it takes an image object or an
// image file's path, its size becomes the picture's, an empty image empties it, and what is no
// image is refused. Placed as a window's content view, the window holds it.
const path = require('path');
const { app, BaseWindow, ImageView, imageModule } = require('brindlex');
const system = process._linkedBinding('brindlex_window_testing');

require('../../windows/common/give_up')(app);
const attempt = require('../../windows/common/attempt');

const picture = path.join(__dirname, '..', '..', 'windows', 'system_messages', 'button.png');

app.whenReady().then(() => {
  attempt('without new', () => ImageView());
  const view = new ImageView();
  const win = new BaseWindow({ show: false, width: 200, height: 100 });
  win.setContentView(view);
  console.log(`the window holds it: ${win.getContentView() === view}`);
  const size = (label) => {
    const { width, height } = system.getContentViewPreferredSize(win.id);
    console.log(`${label}: ${width}x${height}`);
  };
  size('before a picture');
  const cases = [
    ['an image object', imageModule.createFromFile(picture)],
    ['a larger image', imageModule.createFromFile(picture).resize({ width: 40, height: 30 })],
    ['an empty image', imageModule.createBlank()],
    ['a file path', picture],
  ];
  for (const [label, image] of cases) {
    attempt(label, () => view.setImage(image));
    size('  its size');
  }
  attempt('no image', () => view.setImage());
  attempt('a number', () => view.setImage(3));
  size('still');
  app.quit();
});
