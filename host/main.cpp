// The host executable. On this platform it is a plain main that hands its UTF-8 arguments
// to the application module's entry point.
#include "main.h"

int main(int argc, char** argv) { return quorvelAppMain(argc, argv); }
