'use strict';
exports.name = 'pkg entry';
