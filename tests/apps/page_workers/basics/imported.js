self.importedTimes = (self.importedTimes || 0) + 1;
