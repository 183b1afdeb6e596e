// The program's entry: hands the adapter descriptor to the frontend and releases the machine
// when the frontend returns.
#include "board/adapter.h"
#include "frontend/startup.h"

int main(int argc, char** argv) {
  int result = fe_main(&adapter_gorlund, argc, argv);
  adapter_release_machine();
  return result;
}
