const { netUtilities: net } = require('brindlex');

const port = process.argv[process.argv.length - 1];
console.log(`child has request: ${typeof net.request}, online ${net.isOnline()}`);
const request = net.request({ url: `http://127.0.0.1:${port}/`, headers: { 'X-From': 'the utility' } });
request.on('response', (response) => {
  let text = '';
  response.on('data', (chunk) => { text += chunk; });
  response.on('end', async () => {
    console.log(`child got: ${response.statusCode} "${text}"`);
    try {
      net.request('vault://store/item');
    } catch (error) {
      console.log(`child requests a scheme of no session: ${error.constructor.name}`);
    }
    const resolved = await net.resolveHost('localhost');
    console.log(`child resolves localhost: ${resolved.endpoints.some((endpoint) => endpoint.address === '127.0.0.1')}`);
    process.exit(3);
  });
});
request.end();
