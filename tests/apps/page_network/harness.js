// What the page-network applications share: a limit on how long one may run, the document that
// runs an application's cases.js (served at /cases.js) with the constants it needs, and a hidden
// page that loads a URL and answers the lines of its runCases().
const fs = require('fs');
const path = require('path');
const { WebContents } = process._linkedBinding('brindlex_web_contents');

// Ends the application with "gave up" after `milliseconds`; the answer stops the clock.
function giveUpAfter(milliseconds) {
  const timer = setTimeout(() => {
    console.log('gave up');
    process.exit(1);
  }, milliseconds);
  return () => clearTimeout(timer);
}

function casesDocument(constants) {
  const definitions = Object.entries(constants)
      .map(([name, value]) => `const ${name} = ${JSON.stringify(value)};`).join('');
  return `<script>${definitions}</script><script src="/cases.js"></script>`;
}

function casesScript(dir) {
  return fs.readFileSync(path.join(dir, 'cases.js'));
}

// The pages are kept until the application quits.
const pages = [];
function runPageCases(url, options = {}) {
  return new Promise((resolve) => {
    const page = new WebContents({ show: false, ...options });
    pages.push(page);
    page.on('did-finish-load', async () => {
      try {
        resolve(await page.mainFrame.executeJavaScript('runCases()'));
      } catch (e) {
        resolve([`the cases did not run: ${e.message || e}`]);
      }
    });
    page.loadURL(url);
  });
}

module.exports = { giveUpAfter, casesDocument, casesScript, runPageCases };
