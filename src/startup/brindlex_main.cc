// The `brindlex` executable: every process of an application starts here.
#include "src/startup/process_entry.h"

int main(int argc, char** argv) {
  return brindlex::ProcessEntry(argc, argv);
}
