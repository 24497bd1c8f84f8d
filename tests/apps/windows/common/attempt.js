// Runs `action` and prints how it went under `label`: "done", or the error's name and message.
module.exports = function attempt(label, action) {
  try {
    action();
    console.log(`${label}: done`);
  } catch (error) {
    console.log(`${label}: ${error.name}: ${error.message}`);
  }
};
