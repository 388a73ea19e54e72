#pragma once
// The application module's one entry point. The host hands over its UTF-8 arguments; the
// call runs the start-up sequence and then the event loop, returning the exit code.
#if defined(_WIN32)
#define QUORVEL_APP_EXPORT __declspec(dllexport)
#else
#define QUORVEL_APP_EXPORT __attribute__((visibility("default")))
#endif

extern "C" QUORVEL_APP_EXPORT int quorvelAppMain(int argc, char** argv);
