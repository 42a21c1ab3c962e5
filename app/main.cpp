// Entry of the belune program.
#include "app/program.h"

int main(int argc, char** argv) { return beluneMain(argc, argv); }
