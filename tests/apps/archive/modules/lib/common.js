module.exports = 'from common.js';
