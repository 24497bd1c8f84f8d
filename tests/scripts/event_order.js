// The order in which Node runs queued work: ticks, then microtasks, then immediates, and timers by
// due time (set together, so that a slow machine cannot change which is due first).
const order = [];
setImmediate(() => {
  order.push('immediate');
  setTimeout(() => order.push('timer 30ms'), 30);
  setTimeout(() => order.push('timer 5ms'), 5);
});
Promise.resolve().then(() => order.push('promise'));
process.nextTick(() => order.push('tick'));
process.on('exit', () => console.log(order.join(', ')));
