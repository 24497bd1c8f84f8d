// File icons from the icon theme under share/ beside this script ($XDG_DATA_DIRS names it): each
// request prints the icon's size or the rejection.
const { app } = process._linkedBinding('brindlex_application');
const path = require('path');

const requests = [
  ['page.html', undefined],
  ['page.html', { size: 'small' }],
  // The size names are compared exactly.
  ['page.html', { size: 'Small' }],
  // The kind's generic icon, at the large size.
  ['notes.css', { size: 'large' }],
  ['.', undefined],
  // No icon of any kind at 16 pixels.
  ['archive.zzz', { size: 'small' }],
];

app.whenReady().then(async () => {
  for (const [name, options] of requests) {
    const label = `${name} ${JSON.stringify(options)}`;
    try {
      const icon = await app.getFileIcon(path.join(__dirname, name), options);
      console.log(`${label}: ${icon.getSize().width}`);
    } catch (error) {
      console.log(`${label}: ${error.message}`);
    }
  }
  app.quit();
});
