#include "main/app_entry.h"

int main(int argc, char** argv) { return zn::appMain(argc, argv); }
