// A page load is traced: the page sends a message and a synchronous one, then recording stops
// into a file, which parses as trace-event JSON and holds the main loop's tasks and the channel
// messages. Then what the module refuses: a filter that does not parse, a stop while nothing
// records, a file that cannot be made; and a stop without a path, into a temporary file.
const fs = require('fs');
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');
const tracing = process._linkedBinding('brindlex_tracing');

const keepAlive = setInterval(() => {}, 1000);
const print = (line) => console.log(line);
const traceFile = path.join(process.cwd(), 'traces', 'page.json');

function summarise(file) {
  const trace = JSON.parse(fs.readFileSync(file, 'utf8'));
  const names = new Set(trace.traceEvents.map((event) => event.name));
  const message = trace.traceEvents.find((event) => event.name === 'ContentsMessages::ReceiveIpcMessage');
  print(`events ${Array.isArray(trace.traceEvents)} loop ${names.has('RunTask')}` +
        ` message ${message && message.ph}:${message && message.args.channel}` +
        ` sync ${names.has('ContentsMessages::ReceiveIpcMessageSync')}`);
  print(`complete events have durations ${trace.traceEvents.filter((e) => e.ph === 'X').every((e) => e.dur >= 0)}`);
}

async function refusals() {
  for (const config of [{ categoryFilter: 'a,,b', traceOptions: '' }, { categoryFilter: '*', traceOptions: 'record-sometimes' }, 'all']) {
    try {
      tracing.startRecording(config);
    } catch (error) {
      print(`${error.constructor.name}: ${error.message}`);
    }
  }
  await tracing.stopRecording(traceFile).catch((error) => print(`stop idle: ${error.message}`));
  fs.writeFileSync(path.join(process.cwd(), 'a-file'), '');
  await tracing.startRecording({ included_categories: ['toplevel'] });
  const blocked = path.join(process.cwd(), 'a-file', 'below.json');
  await tracing.stopRecording(blocked).catch((error) => print(`stop blocked: ${error.message === 'The trace file cannot be written: ' + blocked}`));
  await tracing.startRecording({ categoryFilter: '-*', traceOptions: 'record-continuously' });
  const temporary = await tracing.stopRecording();
  print(`temporary ${temporary !== traceFile && JSON.parse(fs.readFileSync(temporary, 'utf8')).traceEvents.length === 0}`);
  fs.rmSync(temporary);
}

app.whenReady().then(async () => {
  await tracing.startRecording({ categoryFilter: 'toplevel,brindlex', traceOptions: 'record-until-full' });
  const usage = await tracing.getTraceBufferUsage();
  print(`usage ${Object.keys(usage).join(' ')} ${usage.percentage >= 0 && usage.percentage <= 1}`);
  const contents = new WebContents({ show: false, preload: path.join(__dirname, 'preload.js') });
  contents.on('page-message-sync', (event, internal, channel, args) => event._replyChannel.sendReply(args + 1));
  contents.on('page-message', (event, internal, channel, args) => {
    print(`page said ${channel} ${args}`);
    // Once the message's own work, which its event spans, has ended.
    setTimeout(stop, 0);
  });
  const stop = async () => {
    const categories = await tracing.getCategories();
    print(`categories sorted ${categories.join() === [...categories].sort().join()} has toplevel ${categories.includes('toplevel')}`);
    const written = await tracing.stopRecording(traceFile);
    print(`written ${written === traceFile}`);
    summarise(traceFile);
    await refusals();
    clearInterval(keepAlive);
    app.quit();
  };
  contents.loadURL('file://' + path.join(__dirname, 'page.html'));
});
