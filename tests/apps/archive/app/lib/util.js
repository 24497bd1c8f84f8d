'use strict';
const { label } = require('./deep/leaf');
exports.describe = () => `util with ${label}`;
